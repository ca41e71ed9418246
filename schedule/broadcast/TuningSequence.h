#pragma once

#include "base/ProcessRunner.h"
#include "reception/TuningTarget.h"
#include "schedule/broadcast/BroadcastList.h"
#include "schedule/broadcast/ProgrammableEntry.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace rv {

// The broadcast to tune to, from a broadcast list row or a programmable
// schedule entry.
struct TuningChoice {
    QString callsign;
    QString frequencyText; // kHz, as the schedule shows it
    QString station;
    QString country;
    QString slantText; // as typed; empty for none

    static TuningChoice fromRow(const BroadcastRow &row);
    static TuningChoice fromEntry(const ProgrammableEntry &entry);
};

struct TuningSettings {
    bool autoSetFrequency = false;
    // The user's tuning command; run when it has 3 characters or more.
    QString tuningCommand;
    std::chrono::milliseconds commandTimeLimit = std::chrono::seconds(30);
};

// Tuning to a chosen broadcast: the frequency field and the logging record,
// the receiver, the slant, and last the user's tuning command, which runs in
// the background so that the program carries on meanwhile. The command text
// is run by the shell as the user wrote it, with the frequency after it as one
// separate argument, the number alone ("7880,5" goes as "7880.5"); a
// frequency that gives no positive number runs no command. The command is
// killed at its time limit. Starting another command stops one still running.
class TuningSequence : public QObject {
    Q_OBJECT
public:
    TuningSequence(TuningTarget &target, ProcessRunner &runner, QObject *parent = nullptr);
    ~TuningSequence() override;

    // The schedule window's double-click: the frequency field and the record
    // only with automatic frequency setting on; then the receiver (when a
    // receiver control is chosen), the slant (when the choice carries a
    // positive one) and the command.
    void tuneFromBroadcast(const TuningChoice &choice, const TuningSettings &settings);
    // A programmable schedule entry falling due: the frequency field and the
    // record always, then the slant before the receiver, then the command.
    void tuneFromProgrammedEntry(const TuningChoice &choice, const TuningSettings &settings);

    bool commandRunning() const;

    // The command as the user knows it: the command text, a blank, the frequency.
    static QString commandShown(const QString &commandText, const QString &frequencyText);
    // The message of a command that did not succeed: the command, its exit
    // code (or why there is none) and its output, on lines of their own.
    static QString failureMessage(const QString &commandShown, const ProcessOutcome &outcome);

signals:
    // The tuning command ended, successfully or not.
    void commandFinished(const QString &commandShown, const rv::ProcessOutcome &outcome);

private:
    void setFrequencyAndRecord(const TuningChoice &choice);
    void tuneReceiver(const TuningChoice &choice);
    void applySlant(const TuningChoice &choice);
    void runCommand(const TuningChoice &choice, const TuningSettings &settings);

    TuningTarget &m_target;
    ProcessRunner &m_runner;
    std::unique_ptr<RunningCommand> m_command;
};

} // namespace rv
