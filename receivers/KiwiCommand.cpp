#include "receivers/KiwiCommand.h"

#include <cmath>

namespace rv {

namespace {

constexpr int kShortestRunLine = 21;

// Lines short enough for the window's output label.
const QString kWhereToSetIt = QStringLiteral("Type the script's command (interpreter, script and options)\n"
                                             "under \"Script path:\" above, close this window and choose\n"
                                             "KiwiSDR in the schedule window again.");

// The prefix as one line: the text area it is typed in may wrap it or end it
// with a line break, which the shell would take for the end of the command.
QString prefixLine(QString prefix)
{
    prefix.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return prefix.trimmed();
}

} // namespace

QString kiwiFrequencyText(double kHz)
{
    QString text = QString::number(kHz, 'f', 3);
    if (!text.contains(QLatin1Char('.')))
        return text; // "inf", "nan"
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

KiwiCommand kiwiCommand(const KiwiSettings &settings, double kHz)
{
    const QString prefix = prefixLine(settings.kiwiScriptPath);
    QStringList options{QStringLiteral("-f"), kiwiFrequencyText(kHz)};
    if (settings.kiwiScriptEcho)
        options << QStringLiteral("--echo");
    KiwiCommand kiwi;
    kiwi.shownLine = prefix + QLatin1Char(' ') + options.join(QLatin1Char(' '));
    kiwi.command = CommandLine::userShellCommand(prefix, options);
    kiwi.runnable = !prefix.isEmpty() && std::isfinite(kHz) && kiwi.shownLine.size() >= kShortestRunLine;
    if (prefix.isEmpty())
        kiwi.notRun = QStringLiteral("No KiwiSDR script is set.\n") + kWhereToSetIt;
    else if (!std::isfinite(kHz))
        kiwi.notRun = QStringLiteral("The command below was not run: its frequency is not a number.");
    else if (!kiwi.runnable)
        kiwi.notRun =
            QStringLiteral("The command below was not run: it is too short for a KiwiSDR script.\n") + kWhereToSetIt;
    return kiwi;
}

} // namespace rv
