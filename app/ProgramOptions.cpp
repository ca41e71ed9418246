/*
 * Turns the raw argument list into a ProgramOptions by running a QCommandLineParser that knows
 * --help, --help-all, --version, --verbose and Qt's own options. The first case that applies
 * decides the action and its text: a parse error, a positional argument, --help-all, --help, then
 * --version. Otherwise the action stays Run. The verbose flag is read in every case.
 */
#include "app/ProgramOptions.h"

#include <QCommandLineParser>

namespace rv {

namespace {

// Used in the usage, error and version texts instead of argv[0], so these texts read the same
// however the program was started.
const QString kProgramName = QStringLiteral("rivadur");

// Qt's own options, which the application object takes out of the arguments
// (those of the X11 platform too): shown only by --help-all.
struct QtOption {
    const char *name;
    const char *valueName; // nullptr for a switch
    const char *description;
};
// Registered so the parser accepts these options, because parse runs on the raw arguments before
// any application object has taken them out.
const QtOption kQtOptions[] = {
    {"platform", "name[:options]", "The window-system platform plug-in (xcb, wayland, offscreen, ...)."},
    {"platformpluginpath", "path", "Where the platform plug-ins are."},
    {"platformtheme", "theme", "The platform theme."},
    {"plugin", "plugin", "An additional plug-in to load."},
    {"qwindowgeometry", "geometry", "The main window's geometry in the X11 syntax, like 800x600+50+50."},
    {"geometry", "geometry", "The same as -qwindowgeometry (X11)."},
    {"qwindowicon", "icon", "The windows' default icon."},
    {"icon", "icon", "The same as -qwindowicon (X11)."},
    {"qwindowtitle", "title", "The first window's title."},
    {"title", "title", "The same as -qwindowtitle (X11)."},
    {"session", "session", "Restores the program from an earlier session."},
    {"style", "style", "The widget style (Fusion, Windows, ...)."},
    {"stylesheet", "file", "A file holding a style sheet for the windows."},
    {"display", "hostname:screen", "The X server's display (X11)."},
    {"name", "name", "The program's resource name (X11)."},
    {"visual", "id", "The X visual to use (X11)."},
    {"reverse", nullptr, "Lays the windows out right to left."},
    {"widgetcount", nullptr, "Counts the widgets left at the end (a debugging aid)."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard (X11)."},
    {"dograb", nullptr, "Grabs them even when running under a debugger (X11)."},
    {"testability", nullptr, "Loads the testability plug-in."},
};

void addQtOptions(QCommandLineParser &parser, bool shownInHelp)
{
    for (const QtOption &qtOption : kQtOptions) {
        // A null valueName converts to an empty value name, which makes the option a switch that
        // takes no value.
        QCommandLineOption option(QString::fromLatin1(qtOption.name), QString::fromLatin1(qtOption.description),
                                  QString::fromLatin1(qtOption.valueName));
        if (!shownInHelp)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString failure(const QString &error)
{
    // For example, the error "Unknown option 'x'." becomes "rivadur: Unknown option 'x'.\nTry
    // 'rivadur --help' for the options.\n"; both %1 take the program name.
    return QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(kProgramName, error);
}

// The parser of the program's options, with Qt's own shown in its help or not.
struct OptionsParser {
    QCommandLineParser parser;
    // help and showVersion are initialised from parser, which is declared first and therefore
    // constructed first.
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption showVersion = parser.addVersionOption();
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("Write every diagnostic line of the program to standard error.")};

    explicit OptionsParser(bool qtOptionsInHelp)
    {
        parser.setApplicationDescription(
            QStringLiteral("Receives HF radio facsimile broadcasts and satellite APT pictures."));
        // Qt's options are single-dash words ("-platform offscreen").
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(verbose);
        addQtOptions(parser, qtOptionsInHelp);
    }

    // Replaces the placeholder in Qt's usage line with the fixed program name.
    QString helpText() const { return parser.helpText().replace(QStringLiteral("<executable_name>"), kProgramName); }
};

} // namespace

QStringList ProgramOptions::arguments(int argc, char **argv)
{
    // argv[0] is kept because the parser expects the program's name first.
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

ProgramOptions ProgramOptions::parse(const QStringList &arguments, const QString &version)
{
    OptionsParser options(false);
    QCommandLineParser &parser = options.parser;
    ProgramOptions result;
    if (!parser.parse(arguments)) {
        result.action = Action::Fail;
        result.text = failure(parser.errorText());
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Fail;
        result.text = failure(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    } else if (parser.isSet(QStringLiteral("help-all"))) {
        result.action = Action::ShowHelp;
        // A second parser, with Qt's options shown, builds the fuller text. --help-all is tested
        // before --help, so it wins when both are given.
        result.text = OptionsParser(true).helpText();
    } else if (parser.isSet(options.help)) {
        result.action = Action::ShowHelp;
        result.text = options.helpText();
    } else if (parser.isSet(options.showVersion)) {
        result.action = Action::ShowVersion;
        result.text = QStringLiteral("%1 %2\n").arg(kProgramName, version);
    }
    // Read even when parsing failed or help was requested.
    result.verbose = parser.isSet(options.verbose);
    return result;
}

} // namespace rv
