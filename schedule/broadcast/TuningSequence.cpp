/*
 * Carries a chosen broadcast through the tuning steps in turn: the frequency field and its logbook
 * record, the receiver, the slant factor, and last the user's shell command. Both public entry
 * points use the same private steps, but in a different order and with different conditions. The
 * command object lives in m_command. When it finishes, its handler frees it only if it is still
 * the current command, and then reports it through commandFinished with the text the user would
 * recognise.
 */
#include "schedule/broadcast/TuningSequence.h"

#include "base/Frequency.h"
#include "base/Log.h"
#include "schedule/broadcast/ScheduleValues.h"
#include "schedule/broadcast/SlantCorrections.h"

namespace rv {

namespace {
// A tuning command of fewer characters than this is treated as no command. For example, "ab" is
// skipped, while "abc" runs.
constexpr qsizetype kShortestCommand = 3;
}

TuningChoice TuningChoice::fromRow(const BroadcastRow &row)
{
    return {row.callsign, row.frequency, row.station, row.country, row.slant};
}

TuningChoice TuningChoice::fromEntry(const ProgrammableEntry &entry)
{
    return {entry.call, entry.freq, entry.station, entry.country, entry.slant};
}

TuningSequence::TuningSequence(TuningTarget &target, ProcessRunner &runner, QObject *parent)
    : QObject(parent), m_target(target), m_runner(runner)
{
}

TuningSequence::~TuningSequence() = default;

void TuningSequence::tuneFromBroadcast(const TuningChoice &choice, const TuningSettings &settings)
{
    if (settings.autoSetFrequency)
        setFrequencyAndRecord(choice);
    tuneReceiver(choice);
    applySlant(choice);
    runCommand(choice, settings);
}

void TuningSequence::tuneFromProgrammedEntry(const TuningChoice &choice, const TuningSettings &settings)
{
    setFrequencyAndRecord(choice);
    applySlant(choice);
    tuneReceiver(choice);
    runCommand(choice, settings);
}

bool TuningSequence::commandRunning() const
{
    // This is false both before any command has been started and after the finished handler has
    // released the last one.
    return m_command && m_command->isRunning();
}

void TuningSequence::setFrequencyAndRecord(const TuningChoice &choice)
{
    m_target.setFrequencyText(choice.frequencyText);
    LogbookRecord record;
    record.callsign = choice.callsign;
    record.country = choice.country;
    // The field keeps the text as the schedule shows it, while the record stores the numeric value
    // parsed from that text.
    record.frequencyKHz = frequencyValue(choice.frequencyText);
    record.station = choice.station;
    m_target.rememberChosenBroadcast(record);
}

void TuningSequence::tuneReceiver(const TuningChoice &choice)
{
    // Without a chosen receiver control, nothing is logged or tuned here.
    if (!m_target.receiverControlChosen())
        return;
    qCDebug(lcSchedule).noquote() << choice.frequencyText;
    m_target.tuneReceiver(frequencyValue(choice.frequencyText));
}

void TuningSequence::applySlant(const TuningChoice &choice)
{
    // When the slant text yields no factor, such as an empty one, the target's slant and fax
    // settings are left untouched.
    if (const auto factor = SlantCorrections::slantFactorOf(choice.slantText))
        m_target.setSlantAndResendFaxSettings(*factor);
}

void TuningSequence::runCommand(const TuningChoice &choice, const TuningSettings &settings)
{
    if (settings.tuningCommand.size() < kShortestCommand)
        return;
    // The command and the shown text both use this normalised frequency, never the raw text.
    const std::optional<QString> frequency = positiveFrequencyText(choice.frequencyText);
    if (!frequency) {
        qCWarning(lcSchedule).noquote() << QStringLiteral(
                                               "Tuning command not run: the frequency \"%1\" is no number of kHz.")
                                               .arg(choice.frequencyText);
        return;
    }
    const QString shown = commandShown(settings.tuningCommand, *frequency);
    RunOptions options;
    options.timeLimit = settings.commandTimeLimit;
    // Assigning here destroys any previous command object that m_command still owns.
    m_command = m_runner.start(CommandLine::userShellCommand(settings.tuningCommand, {*frequency}), options);
    RunningCommand *command = m_command.get();
    // The raw pointer is captured so the handler can tell whether m_command has since been given a
    // newer command. Deletion is deferred because the object is still emitting its own signal.
    connect(command, &RunningCommand::finished, this, [this, command, shown](const ProcessOutcome &outcome) {
        if (m_command.get() == command)
            m_command.release()->deleteLater();
        emit commandFinished(shown, outcome);
    });
}

QString TuningSequence::commandShown(const QString &commandText, const QString &frequencyText)
{
    // For example, "tune.sh" and "7880.5" give "tune.sh 7880.5".
    return commandText + u' ' + frequencyText;
}

QString TuningSequence::failureMessage(const QString &commandShown, const ProcessOutcome &outcome)
{
    // A newline follows each part, including the output, so the message always ends with one.
    return commandShown + u'\n' + outcome.endDescription() + u'\n' + outcome.output + u'\n';
}

} // namespace rv
