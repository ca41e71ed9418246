/*
 * Runs real commands through SystemProcessRunner and checks the recorded outcome: status, exit
 * code, output, time limits, output bounds, and that stopping, timing out or dropping the owner
 * ends every process a command left behind. The fixture's start connects finished to store a copy
 * of the outcome, and run starts a user shell command and waits for that outcome. Recent lines and
 * outputReceived show output while a command is still running.
 */
#include "base/ProcessRunner.h"
#include "base/ThreadsAtExit.h"

#include "ProcessEnded.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using rv::CommandLine;
using rv::ProcessOutcome;
using rv::RunningCommand;
using rv::RunOptions;

namespace {

// A failed open or short write is recorded as a test failure, but the path is still returned.
QString writeScript(const QTemporaryDir &dir, const QByteArray &body)
{
    QFile script(dir.filePath(QStringLiteral("script.sh")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly) && script.write(body) == body.size());
    return script.fileName();
}

class ProcessRunnerTest : public ::testing::Test {
protected:
    // Starts the command and keeps its outcome when it ends.
    std::unique_ptr<RunningCommand> start(const CommandLine &command, const RunOptions &options = {})
    {
        // This is cleared first, so waiting for has_value cannot see the previous command's
        // outcome.
        outcome.reset();
        auto running = runner.start(command, options);
        QObject::connect(running.get(), &RunningCommand::finished, [this](const ProcessOutcome &o) { outcome = o; });
        return running;
    }

    // If the wait fails, it returns a default ProcessOutcome instead of calling value() on an
    // empty optional, so the later expectations fail without a throw.
    ProcessOutcome run(const QString &shellText, const QStringList &arguments = {}, const RunOptions &options = {})
    {
        auto running = start(CommandLine::userShellCommand(shellText, arguments), options);
        EXPECT_TRUE(waitFor([this] { return outcome.has_value(); }));
        return outcome.value_or(ProcessOutcome{});
    }

    rv::SystemProcessRunner runner;
    std::optional<ProcessOutcome> outcome;
};

TEST_F(ProcessRunnerTest, ExitCodesAndOutputOfTheShellCommand)
{
    // stdout and stderr arrive together in output, here as "hello\nworld\n".
    const ProcessOutcome printed = run(QStringLiteral("printf 'hello\\n'; echo world >&2"));
    EXPECT_EQ(printed.status, ProcessOutcome::Status::Finished);
    EXPECT_TRUE(printed.succeeded());
    EXPECT_EQ(printed.output, "hello\nworld\n");

    const ProcessOutcome failed = run(QStringLiteral("echo no such radio; exit 3"));
    EXPECT_EQ(failed.status, ProcessOutcome::Status::Finished);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_FALSE(failed.succeeded());
    // For a nonzero exit, the end description is the exit code as text: "3".
    EXPECT_EQ(failed.endDescription(), "3");
    EXPECT_EQ(failed.output, "no such radio\n");
}

// Each hostile string is passed as the argument to printf '[%s]' and must come back unchanged. Had
// any been run as shell code, the marker file would exist. In the last check, the argument goes
// only to the text's final printf: the first printf gives "tune-\n", tr turns it into "TUNE-\n",
// and then the final printf prints "7880".
TEST_F(ProcessRunnerTest, TheArgumentArrivesAsTextNeverAsShellCode)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QStringList hostile = {
        QStringLiteral("8080.0; touch %1").arg(marker),
        QStringLiteral("$(touch %1)").arg(marker),
        QStringLiteral("`touch %1`").arg(marker),
        QStringLiteral("8080 | touch %1 && \"x\" 'y' > %1").arg(marker),
        QStringLiteral("$HOME * ?"),
    };
    for (const QString &frequency : hostile) {
        const ProcessOutcome o = run(QStringLiteral("printf '[%s]'"), {frequency});
        EXPECT_TRUE(o.succeeded());
        EXPECT_EQ(o.output, "[" + frequency + "]");
    }
    EXPECT_FALSE(QFile::exists(marker));

    // The user's own text is shell code: arguments and pipes work.
    EXPECT_EQ(run(QStringLiteral("printf '%s-%s\\n' tune | tr a-z A-Z; printf"), {QStringLiteral("7880")}).output,
              "TUNE-\n7880");
}

TEST_F(ProcessRunnerTest, FailuresNeverCountAsSuccess)
{
    RunOptions limited;
    // This is the limit for the next run only. The shell echoes the background sleep's PID and
    // then waits on it.
    limited.timeLimit = 300ms;
    // The shell and the sleep it started both go at the limit.
    const ProcessOutcome late = run(QStringLiteral("sleep 30 & echo $!; wait"), {}, limited);
    EXPECT_EQ(late.status, ProcessOutcome::Status::TimedOut);
    EXPECT_FALSE(late.succeeded());
    // The PID of the sleep is read from the output, to show that the time limit ended the child as
    // well as the shell.
    const qint64 sleeper = late.output.trimmed().toLongLong();
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(waitFor([sleeper] { return processEnded(sleeper); }));

    // The shell signals itself with SIGSEGV, so it dies by a signal and its status is Crashed, not
    // Finished.
    const ProcessOutcome crashed = run(QStringLiteral("kill -SEGV $$"));
    EXPECT_EQ(crashed.status, ProcessOutcome::Status::Crashed);
    EXPECT_FALSE(crashed.succeeded());

    // This is started directly, not through a shell. A program that does not exist gives
    // FailedToStart with a description that is not empty.
    auto missing = start({QStringLiteral("/nonexistent/tuner"), {}});
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->status, ProcessOutcome::Status::FailedToStart);
    EXPECT_FALSE(outcome->succeeded());
    EXPECT_FALSE(outcome->endDescription().isEmpty());
}

TEST_F(ProcessRunnerTest, OutputIsBoundedPlainText)
{
    RunOptions small;
    // Output is capped at 100 characters. The newest text is kept behind a "[...]\n" prefix, hence
    // the bound of 100 plus its 6 characters, and the tail is expected to end "99999\n100000\n".
    small.maxOutputChars = 100;
    const ProcessOutcome flood = run(QStringLiteral("seq 1 100000"), {}, small);
    EXPECT_TRUE(flood.succeeded());
    EXPECT_LE(flood.output.size(), 100 + 6);
    EXPECT_TRUE(flood.output.startsWith("[...]\n"));
    EXPECT_TRUE(flood.output.endsWith("99999\n100000\n"));

    // The escape and bell bytes are dropped, the CR of CRLF is dropped and the tab stays, so
    // "\033[31mred\r\n\tok\a\n" becomes "[31mred\n\tok\n".
    const ProcessOutcome coloured = run(QStringLiteral("printf '\\033[31mred\\r\\n\\tok\\007\\n'"));
    EXPECT_EQ(coloured.output, "[31mred\n\tok\n");
}

TEST_F(ProcessRunnerTest, LongRunningCommandDeliversNewestLinesAndStops)
{
    RunOptions options;
    // Only the newest three lines are kept. Waiting until "line1" has left the first slot shows
    // that older lines are dropped.
    options.maxRecentLines = 3;
    auto running = start({QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("i=0; while true; do i=$((i+1)); echo line$i; "
                                          "sleep 0.01; done")}},
                         options);
    int deliveries = 0;
    QObject::connect(running.get(), &RunningCommand::outputReceived, [&deliveries] { ++deliveries; });
    ASSERT_TRUE(waitFor([&] { return running->recentLines().size() == 3 && running->recentLines()[0] != "line1"; }));
    EXPECT_GT(deliveries, 0);
    const QStringList lines = running->recentLines();
    // mid(4) strips "line", so consecutive numbers show the lines are in order.
    EXPECT_EQ(lines[1].mid(4).toInt(), lines[0].mid(4).toInt() + 1);

    running->stop();
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->status, ProcessOutcome::Status::Stopped);
    EXPECT_FALSE(running->isRunning());
}

TEST_F(ProcessRunnerTest, WhiteSpaceEndingTheCommandTextKeepsTheArgumentsOnItsLine)
{
    // Trailing newlines, tabs and CR must not push the argument onto a separate empty command
    // line. Each form must print "<8078.1>".
    for (const char *text : {"printf '<%s>'\n", "printf '<%s>' \t\r\n\n", "printf '<%s>'"}) {
        const ProcessOutcome o = run(QString::fromLatin1(text), {QStringLiteral("8078.1")});
        EXPECT_TRUE(o.succeeded()) << text << o.endDescription().toStdString();
        EXPECT_EQ(o.output, "<8078.1>") << text;
    }
}

TEST_F(ProcessRunnerTest, AStopReachesEveryProcessWhateverBecomesOfTheShell)
{
    // The script ignores SIGTERM; the shell that runs it does not.
    QTemporaryDir dir;
    // $$ in the script is the PID of the script's own shell, echoed so the test can watch it end.
    const QString script = writeScript(dir, "trap '' TERM\necho $$\nwhile :; do sleep 0.1; done\n");
    // The path is single-quoted so it stays one word in the shell text.
    auto running = start(CommandLine::userShellCommand("/bin/sh '" + script + "'", {}));
    ASSERT_TRUE(waitFor([&] { return !running->recentLines().isEmpty(); }));
    const qint64 ignorer = running->recentLines().first().toLongLong();
    ASSERT_GT(ignorer, 0);

    running->stop();
    EXPECT_TRUE(waitFor([ignorer] { return processEnded(ignorer); }));
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->status, ProcessOutcome::Status::Stopped);
    EXPECT_FALSE(running->isRunning());
}

// Each command below leaves a sleep behind in a different way. Each one is ended in three ways: by
// stop, by a 1s time limit, and by dropping the owner.
TEST_F(ProcessRunnerTest, WhatACommandLeftRunningIsEndedWithIt)
{
    // Each command prints its shell's id and the left child's, then exits.
    const char *leftovers[] = {
        "sleep 600 & echo $$ $!",             // in the command's process group
        "setsid sleep 600 & echo $$ $!",      // in a session of its own
        "env -i /bin/sleep 600 & echo $$ $!", // without the environment
        "(sleep 600 & echo $$ $!) & wait",    // its parent ended before the shell
        // all of these at once
        "(setsid env -i /bin/sleep 600 & echo $$ $!) & wait",
    };
    enum class End { Stop, TimeLimit, Owner };
    for (const char *command : leftovers) {
        for (End end : {End::Stop, End::TimeLimit, End::Owner}) {
            // int(end) labels the way of ending as 0, 1 or 2 in failure messages.
            const std::string what = std::string(command) + " ended by " + std::to_string(int(end));
            RunOptions options;
            if (end == End::TimeLimit)
                options.timeLimit = 1s;
            auto running = start(CommandLine::userShellCommand(QString::fromLatin1(command), {}), options);
            ASSERT_TRUE(waitFor([&] { return !running->recentLines().isEmpty(); })) << what;
            const QStringList ids = running->recentLines().first().split(' ');
            // The line holds "shell leftover". value() gives an empty string when a part is
            // missing, so the ASSERT sees 0 and stops.
            const qint64 shell = ids.value(0).toLongLong(), leftover = ids.value(1).toLongLong();
            ASSERT_GT(leftover, 0) << what;
            // The shell exits as soon as it has echoed. While the leftover lives, the command must
            // still count as running and report no outcome.
            if (end != End::TimeLimit) {
                ASSERT_TRUE(waitFor([shell] { return processEnded(shell); })) << what;
                // Lets any finished signal that is already pending arrive before the checks.
                QCoreApplication::processEvents();
                EXPECT_TRUE(running->isRunning()) << what << ": its child still runs";
                EXPECT_FALSE(outcome.has_value()) << what;
            }
            if (end == End::Stop)
                running->stop();
            if (end == End::Owner)
                running.reset();
            // However it was ended, the leftover process must end too.
            EXPECT_TRUE(waitFor([leftover] { return processEnded(leftover); })) << what;
            // A dropped owner gets no outcome, so there is nothing more to check.
            if (end == End::Owner)
                continue;
            ASSERT_TRUE(waitFor([this] { return outcome.has_value(); })) << what;
            EXPECT_EQ(outcome->status,
                      end == End::Stop ? ProcessOutcome::Status::Stopped : ProcessOutcome::Status::TimedOut)
                << what;
        }
    }
}

TEST_F(ProcessRunnerTest, ArgumentVectorIsPassedWordForWord)
{
    // These words go straight to /bin/echo, with no shell. The double space is kept and $HOME; is
    // not expanded.
    auto running = start({QStringLiteral("/bin/echo"), {QStringLiteral("a  b"), QStringLiteral("$HOME;")}});
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->output, "a  b $HOME;\n");
}

TEST_F(ProcessRunnerTest, ACommandDoesNotOutliveItsOwner)
{
    // The background sleep outlives nothing of its own: destroying the RunningCommand must end it.
    auto running = start(CommandLine::userShellCommand(QStringLiteral("sleep 30 & echo $!; wait"), {}));
    ASSERT_TRUE(waitFor([&] { return !running->recentLines().isEmpty(); }));
    const qint64 sleeper = running->recentLines().first().toLongLong();
    ASSERT_GT(sleeper, 0);
    running.reset();
    EXPECT_TRUE(waitFor([sleeper] { return processEnded(sleeper); }));
    // Pending events are delivered first, so a late finished signal would show up in outcome.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value()); // an owner that went hears nothing more
}

} // namespace

int main(int argc, char **argv)
{
    // This is called before the QCoreApplication is created. The one application object serves
    // every test in this file.
    rv::letQtThreadsEndBeforeTheLeakCheck();
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
