/*
 * Tests TuningSequence. For a TuningChoice of call sign, frequency text, station, country and
 * slant cell, it drives a TuningTarget and a ProcessRunner. It sets the frequency field and
 * records the broadcast, tunes the receiver when receiver control is chosen, sets the slant to the
 * cell's reciprocal, and starts the user's tuning command with the frequency and a time limit.
 * Fakes record the target's calls in order and keep each started command so its end can be
 * triggered. The last test uses SystemProcessRunner to show that leftover child processes are
 * ended.
 */
#include "schedule/broadcast/TuningSequence.h"

#include "ProcessEnded.h"
#include "ScheduleFakes.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;
using rv::ProcessOutcome;
using rv::TuningChoice;
using rv::TuningSequence;
using rv::TuningSettings;

namespace {

// A slant cell of 1.0002 reaches the target as 1 / 1.0002.
const TuningChoice kChoice{"NMF", "4233.1", "Boston", "USA", "1.0002"};

class TuningSequenceTest : public ::testing::Test {
protected:
    // The default command is longer than two characters, so it runs.
    static TuningSettings settings(bool autoSet, const QString &command = QStringLiteral("tune-radio --usb"))
    {
        TuningSettings s;
        s.autoSetFrequency = autoSet;
        s.tuningCommand = command;
        s.commandTimeLimit = 5s;
        return s;
    }

    RecordingTuningTarget target;
    FakeProcessRunner runner;
    // Members are built in declaration order, so target and runner exist before the sequence that
    // refers to them and outlive it.
    TuningSequence sequence{target, runner};
};

TEST_F(TuningSequenceTest, DoubleClickAndTriggerEachKeepTheirOrder)
{
    // A double click on a broadcast: frequency, record, tune, then slant.
    sequence.tuneFromBroadcast(kChoice, settings(true));
    EXPECT_EQ(target.calls,
              QStringList({"frequency 4233.1", "record NMF/Boston/USA/4233.1", "tune 4233.1",
                           QStringLiteral("slant %1").arg(1 / 1.0002)}));
    ASSERT_EQ(runner.starts.size(), 1u);

    target.calls.clear();
    // With autoSet off, a double click would skip the frequency and record; a programmed entry
    // still sets them, with slant before tune.
    sequence.tuneFromProgrammedEntry(kChoice, settings(false)); // the trigger's own gate decides, not this
    EXPECT_EQ(target.calls,
              QStringList({"frequency 4233.1", "record NMF/Boston/USA/4233.1",
                           QStringLiteral("slant %1").arg(1 / 1.0002), "tune 4233.1"}));
    EXPECT_EQ(runner.starts.size(), 2u);
}

TEST_F(TuningSequenceTest, SettingsDecideWhichStepsAct)
{
    // Automatic frequency setting off: the field and the record stay, the rest still happens.
    sequence.tuneFromBroadcast(kChoice, settings(false));
    // With automatic frequency off, only the field and record are skipped; tuning, slant and the
    // command still happen.
    EXPECT_EQ(target.calls, QStringList({"tune 4233.1", QStringLiteral("slant %1").arg(1 / 1.0002)}));
    EXPECT_EQ(runner.starts.size(), 1u);

    // No receiver control: nothing is tuned.
    target.calls.clear();
    target.controlChosen = false;
    // An empty slant cell gives no slant call.
    sequence.tuneFromBroadcast({"NMF", "4233.1", "Boston", "USA", ""}, settings(true, "ab"));
    EXPECT_EQ(target.calls, QStringList({"frequency 4233.1", "record NMF/Boston/USA/4233.1"}));
    EXPECT_EQ(runner.starts.size(), 1u); // a command of two characters is no command
}

TEST_F(TuningSequenceTest, SlantCellsThatSetTheSlant)
{
    target.controlChosen = false;
    struct Case {
        QString cell;
        QString expected; // empty: the slant stays
    };
    // The cell must parse as a positive number with a finite reciprocal: 0.5 gives 2. A value of
    // 1e-320 gives 1e320, beyond the largest double, so it is refused.
    const std::vector<Case> cases = {
        {"1.0002", QStringLiteral("slant %1").arg(1 / 1.0002)},
        {"0.5", "slant 2"}, // no range applies
        {"", ""},
        {"0", ""},
        {"-1", ""},
        {"fast", ""},
        {"0." + QString(319, '0') + "1", ""}, // its reciprocal is no number
    };
    for (const Case &c : cases) {
        target.calls.clear();
        // An empty command and no receiver control leave the slant as the only possible call.
        sequence.tuneFromBroadcast({"C", "1.0", "S", "K", c.cell}, settings(false, ""));
        EXPECT_EQ(target.calls, c.expected.isEmpty() ? QStringList() : QStringList{c.expected})
            << c.cell.left(20).toStdString();
    }
}

TEST_F(TuningSequenceTest, TheCommandGetsTheFrequencyAsOneArgumentAndATimeLimit)
{
    // The frequency text carries shell punctuation after the number; only 8080 is passed on.
    const TuningChoice fromFile{"X", "8080; rm -rf ~", "", "", ""};
    sequence.tuneFromProgrammedEntry(fromFile, settings(true, "rigctl -m 2 F"));
    ASSERT_EQ(runner.starts.size(), 1u);
    const rv::CommandLine expected =
        rv::CommandLine::userShellCommand(QStringLiteral("rigctl -m 2 F"), {QStringLiteral("8080")});
    EXPECT_EQ(runner.starts[0].command.program, expected.program);
    EXPECT_EQ(runner.starts[0].command.arguments, expected.arguments);
    EXPECT_EQ(runner.starts[0].command.arguments.last(), "8080");
    // The frequency is its own last argument and never enters the argument at index 1 that holds
    // the command text.
    EXPECT_FALSE(runner.starts[0].command.arguments[1].contains("8080"));
    EXPECT_EQ(runner.starts[0].options.timeLimit, std::optional<std::chrono::milliseconds>(5s));
}

// The frequency reaches the command only as a positive number, never as an
// option, and a decimal comma keeps its fraction everywhere.
TEST_F(TuningSequenceTest, OnlyAPositiveFrequencyReachesTheCommand)
{
    const struct {
        const char *frequency;
        const char *argument; // nullptr: no command runs
        double kHz;
    } cases[] = {
        {"7880,5", "7880.5", 7880.5},  {" 4233.1 kHz", "4233.1", 4233.1}, {"--help", nullptr, 0.0},
        {"-4233.1", nullptr, -4233.1}, {"-f 8080", nullptr, 0.0},         {"", nullptr, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frequency);
        runner.starts.clear();
        target.calls.clear();
        sequence.tuneFromProgrammedEntry({"X", c.frequency, "S", "C", ""}, settings(true));
        // value() gives an empty string for a missing index, so too few calls fail by mismatch
        // instead of crashing.
        EXPECT_EQ(target.calls.value(1), QStringLiteral("record X/S/C/%1").arg(c.kHz));
        EXPECT_EQ(target.calls.value(2), QStringLiteral("tune %1").arg(c.kHz));
        if (!c.argument) {
            EXPECT_TRUE(runner.starts.empty());
            continue;
        }
        ASSERT_EQ(runner.starts.size(), 1u);
        EXPECT_EQ(runner.starts[0].command.arguments.last(), c.argument);
    }
}

TEST_F(TuningSequenceTest, CommandOutcomeIsReportedAndAFailureExplained)
{
    QStringList reports;
    QObject::connect(&sequence, &TuningSequence::commandFinished,
                     [&](const QString &shown, const ProcessOutcome &outcome) {
                         // failureMessage joins the command shown with its frequency, then the
                         // exit code and output, or the error text of a timeout, ending with a
                         // blank line.
                         reports << (outcome.succeeded() ? QString() : TuningSequence::failureMessage(shown, outcome));
                     });
    sequence.tuneFromBroadcast(kChoice, settings(false, "abc"));
    // The command counts as running until its fake reports finished.
    EXPECT_TRUE(sequence.commandRunning());
    runner.starts[0].started->finish({ProcessOutcome::Status::Finished, 2, "no radio\n", {}});
    EXPECT_EQ(reports, QStringList({"abc 4233.1\n2\nno radio\n\n"}));
    EXPECT_FALSE(sequence.commandRunning());

    sequence.tuneFromBroadcast(kChoice, settings(false, "abc"));
    runner.starts[1].started->finish({ProcessOutcome::Status::TimedOut, 0, "", "killed after 5 seconds"});
    EXPECT_EQ(reports.last(), "abc 4233.1\nkilled after 5 seconds\n\n");

    // A new command takes the place of one still running.
    sequence.tuneFromBroadcast(kChoice, settings(false, "abc"));
    sequence.tuneFromBroadcast(kChoice, settings(false, "abc"));
    // The second start deletes the command still running, so its QPointer goes null and its end is
    // never reported; only three reports arrive.
    EXPECT_TRUE(runner.starts[2].started.isNull());
    runner.starts[3].started->finish({ProcessOutcome::Status::Finished, 0, "", {}});
    EXPECT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports.last().isEmpty());
}

TEST(TuningCommand, WhatItLeftRunningEndsAtItsTimeLimitOrWithItsWindow)
{
    rv::SystemProcessRunner runner;
    RecordingTuningTarget target;
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("sleeper");
    // In one pass the 1 s time limit ends the command; in the other, the 600 s limit never fires
    // and destroying the sequence must end it.
    for (const bool byTimeLimit : {true, false}) {
        QFile::remove(pidFile);
        auto sequence = std::make_unique<TuningSequence>(target, runner);
        std::optional<ProcessOutcome> outcome;
        QObject::connect(sequence.get(), &TuningSequence::commandFinished,
                         [&](const QString &, const ProcessOutcome &o) { outcome = o; });
        TuningSettings settings;
        // A command that tunes and leaves a child running in a session of its own.
        settings.tuningCommand = "setsid sleep 600 & echo $! > '" + pidFile + "'; true";
        settings.commandTimeLimit = byTimeLimit ? 1s : 600s;
        sequence->tuneFromBroadcast(kChoice, settings);

        qint64 sleeper = 0;
        // Polls until the pid file holds the sleeper's process id.
        ASSERT_TRUE(waitFor([&] {
            QFile file(pidFile);
            sleeper = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
            return sleeper > 0;
        }));
        if (byTimeLimit) {
            ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
            EXPECT_EQ(outcome->status, ProcessOutcome::Status::TimedOut);
        } else {
            EXPECT_TRUE(sequence->commandRunning());
            // Destroying the sequence must take the still-running command and its sleeper with it.
            sequence.reset(); // the window that owns it closes
        }
        // processEnded comes from ProcessEnded.h and is polled until the sleeper's process has
        // gone.
        EXPECT_TRUE(waitFor([&] { return processEnded(sleeper); })) << (byTimeLimit ? "time limit" : "window");
    }
}

} // namespace
