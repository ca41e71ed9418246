#include "app/ProgramOptions.h"

#include <QCommandLineParser>

namespace rv {

namespace {

const QString kProgramName = QStringLiteral("rivadur");

// Qt's own options, which the application object takes out of the arguments.
const char *const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "style",    "stylesheet",         "display",       "session"};
const char *const kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString failure(const QString &error)
{
    return QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(kProgramName, error);
}

} // namespace

QStringList ProgramOptions::arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

ProgramOptions ProgramOptions::parse(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Receives HF radio facsimile broadcasts and satellite APT pictures."));
    // Qt's options are single-dash words ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Write every diagnostic line of the program to standard error."));
    parser.addOption(verbose);
    addQtOptions(parser);

    ProgramOptions result;
    if (!parser.parse(arguments)) {
        result.action = Action::Fail;
        result.text = failure(parser.errorText());
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Fail;
        result.text = failure(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    } else if (parser.isSet(help)) {
        result.action = Action::ShowHelp;
        result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), kProgramName);
    } else if (parser.isSet(showVersion)) {
        result.action = Action::ShowVersion;
        result.text = QStringLiteral("%1 %2\n").arg(kProgramName, version);
    }
    result.verbose = parser.isSet(verbose);
    return result;
}

} // namespace rv
