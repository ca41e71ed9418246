// The KiwiSDR script window with real scripts run through the program's
// process runner.
#include "receivers/KiwiWindow.h"

#include "Controls.h"
#include "KiwiScript.h"
#include "ProcessEnded.h"
#include "QtPrinters.h"
#include "WaitFor.h"
#include "base/MenuCommands.h"
#include "base/ProcessRunner.h"
#include "receivers/KiwiCommand.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The program's runner, counting the commands started through it.
class CountingRunner final : public rv::ProcessRunner {
public:
    // Incremented on every start; the tests read it to see whether any command was launched at
    // all.
    int started = 0;
    std::unique_ptr<rv::RunningCommand> start(const rv::CommandLine &command, const rv::RunOptions &options) override
    {
        ++started;
        // Starting is passed on to the system runner, so the scripts really run.
        return m_system.start(command, options);
    }

private:
    rv::SystemProcessRunner m_system;
};

class KiwiWindowTest : public ::testing::Test {
protected:
    // A script in the temporary folder, run by the shell; the settings name it.
    void useScript(const QByteArray &body)
    {
        settings.kiwiScriptPath = kiwiScriptPrefix(folder, body);
        // Asserted here so that a script that could not be written is reported where it happens.
        ASSERT_FALSE(settings.kiwiScriptPath.isEmpty());
    }
    rv::KiwiWindow &open()
    {
        // Any previous window is destroyed once the new one replaces it, so each call starts fresh
        // with the current settings.
        window = std::make_unique<rv::KiwiWindow>(rv::WindowCreation{}, settings, runner);
        window->openStep();
        return *window;
    }
    QString output() const { return control<QLabel>(*window, "scriptOutputLabel")->text(); }

    QTemporaryDir folder;
    rv::KiwiSettings settings;
    CountingRunner runner;
    std::unique_ptr<rv::KiwiWindow> window;
};

} // namespace

TEST(KiwiCommand, TheCommandLineForAFrequency)
{
    // Each case gives the prefix, the echo flag and the frequency, with the shown line and whether
    // it may run.
    const struct {
        const char *prefix;
        bool echo;
        double kHz;
        const char *shown;
        bool runs;
    } cases[] = {
        {"", false, 8680.1, " -f 8680.1", false},
        {"./kiwi.py", false, 8680.1, "./kiwi.py -f 8680.1", false}, // 19 characters
        {"./kiwi.py", true, 8680.1, "./kiwi.py -f 8680.1 --echo", true},
        {"python3 ./kiwirecorder.py", false, 8680, "python3 ./kiwirecorder.py -f 8680", true},
        {"python3 ./kiwirecorder.py", false, 4226.1 - 1.9, "python3 ./kiwirecorder.py -f 4224.2", true},
        {"python3 ./kiwirecorder.py\n", false, 12345.678, "python3 ./kiwirecorder.py -f 12345.678", true},
        {"                         ", false, 8680.1, " -f 8680.1", false},
        {"python3 ./kiwirecorder.py", false, std::nan(""), "python3 ./kiwirecorder.py -f nan", false},
    };
    // A trailing newline is dropped and a blank prefix shows as nothing; 4226.1 − 1.9 prints as
    // 4224.2; ./kiwi.py is refused at 19 characters but runs once --echo lengthens the line; a NaN
    // frequency never runs.
    for (const auto &c : cases) {
        rv::KiwiSettings settings;
        settings.kiwiScriptPath = c.prefix;
        settings.kiwiScriptEcho = c.echo;
        const rv::KiwiCommand kiwi = rv::kiwiCommand(settings, c.kHz);
        EXPECT_EQ(kiwi.shownLine, c.shown) << c.prefix;
        EXPECT_EQ(kiwi.runnable, c.runs) << c.shown;
    }
    // The frequency and the options are arguments of their own, after the user's shell text.
    rv::KiwiSettings settings;
    settings.kiwiScriptPath = "python3 kiwi.py --station=a";
    settings.kiwiScriptEcho = true;
    const rv::CommandLine command = rv::kiwiCommand(settings, 8680.1).command;
    // The user's text goes to the shell as one -c script ending in "$@", so by sh rules rivadur
    // becomes $0 and -f, the frequency and --echo arrive as separate arguments.
    EXPECT_EQ(command.program, "/bin/sh");
    EXPECT_EQ(command.arguments,
              QStringList({"-c", "python3 kiwi.py --station=a \"$@\"", "rivadur", "-f", "8680.1", "--echo"}));
}

TEST_F(KiwiWindowTest, ShowsTheNewestLinesOfTheScriptAsPlainText)
{
    // The script prints twelve lines holding HTML tags, then each argument it got on a line of its
    // own.
    useScript("i=1\n"
              "while [ $i -le 12 ]; do echo \"line $i <b>kiwi</b>\"; i=$((i+1)); done\n"
              "printf 'arg %s\\n' \"$@\"\n");
    settings.kiwiScriptEcho = true;
    open();
    EXPECT_EQ(window->windowTitle(), "KiwiSDR Python Sound Script");
    EXPECT_EQ(output(), "Connecting...");
    EXPECT_EQ(control<QLabel>(*window, "commandLineLabel")->text(), "Untitled");
    EXPECT_EQ(control<QPlainTextEdit>(*window, "scriptPathField")->toPlainText(), settings.kiwiScriptPath);
    EXPECT_TRUE(control<QCheckBox>(*window, "echoAudioBox")->isChecked());

    window->init(8680.1);
    EXPECT_EQ(control<QLabel>(*window, "commandLineLabel")->text(), settings.kiwiScriptPath + " -f 8680.1 --echo");
    // Waits for the last argument line, which the script prints last.
    ASSERT_TRUE(waitFor([&] { return output().endsWith("arg --echo"); })) << output().toStdString();
    EXPECT_EQ(output(),
              "line 9 <b>kiwi</b>\nline 10 <b>kiwi</b>\nline 11 <b>kiwi</b>\nline 12 <b>kiwi</b>\n"
              "arg -f\narg 8680.1\narg --echo");
    EXPECT_EQ(control<QLabel>(*window, "scriptOutputLabel")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(waitFor([&] { return !window->scriptIsRunning(); }));
    // Once the script has ended by itself, Stop is disabled.
    EXPECT_FALSE(control<QPushButton>(*window, "stopButton")->isEnabled());
}

// A command that is not run says why and where the script is set, instead
// of "Connecting..." for ever.
TEST_F(KiwiWindowTest, ACommandNotRunSaysWhyAndWhereTheScriptIsSet)
{
    const QString whereToSetIt = "Type the script's command (interpreter, script and options)\n"
                                 "under \"Script path:\" above, close this window and choose\n"
                                 "KiwiSDR in the schedule window again.";
    const struct {
        const char *prefix;
        double kHz;
        const char *shown;
        QString said;
    } cases[] = {
        {"", 8680.1, " -f 8680.1", "No KiwiSDR script is set.\n" + whereToSetIt},
        {"  \n", 8680.1, " -f 8680.1", "No KiwiSDR script is set.\n" + whereToSetIt},
        {"./kiwi.py", 8680.1, "./kiwi.py -f 8680.1",
         "The command below was not run: it is too short for a KiwiSDR script.\n" + whereToSetIt},
        {"python3 ./kiwirecorder.py", std::nan(""), "python3 ./kiwirecorder.py -f nan",
         "The command below was not run: its frequency is not a number."},
    };
    // open() makes a new window for each case, and the runner count must stay 0 throughout.
    for (const auto &c : cases) {
        settings.kiwiScriptPath = c.prefix;
        open();
        EXPECT_EQ(output(), "Connecting...");
        window->init(c.kHz);
        EXPECT_EQ(control<QLabel>(*window, "commandLineLabel")->text(), c.shown);
        EXPECT_FALSE(window->scriptIsRunning());
        EXPECT_EQ(runner.started, 0);
        EXPECT_EQ(output(), c.said);
    }
}

TEST_F(KiwiWindowTest, AScriptThatNeverEndsIsStoppedByStopAndByClosing)
{
    // The script starts a 600-second sleep in the background, prints its pid and waits on it, so
    // it runs until it is stopped.
    useScript("sleep 600 & echo \"sleeper $!\"\nwait\n");
    open();
    // The pid is the second space-separated field of the output.
    auto sleeper = [&] { return output().section(' ', 1).toLongLong(); };

    window->init(8680.1);
    ASSERT_TRUE(waitFor([&] { return output().startsWith("sleeper "); })) << output().toStdString();
    qint64 pid = sleeper();
    EXPECT_TRUE(control<QPushButton>(*window, "stopButton")->isEnabled());
    control<QPushButton>(*window, "stopButton")->click();
    // Stop must end the background sleep as well, not just the shell running the script.
    EXPECT_TRUE(waitFor([&] { return processEnded(pid) && !window->scriptIsRunning(); }));
    EXPECT_FALSE(control<QPushButton>(*window, "stopButton")->isEnabled());

    // A second init on the same window starts a new run, with a new sleep.
    window->init(16410.9);
    ASSERT_TRUE(waitFor([&] { return sleeper() != pid && sleeper() > 0; })) << output().toStdString();
    pid = sleeper();
    // Edits made in the window are written back to the settings when it closes.
    control<QPlainTextEdit>(*window, "scriptPathField")->setPlainText("/opt/kiwi/kiwirecorder.py");
    control<QCheckBox>(*window, "echoAudioBox")->setChecked(true);
    EXPECT_TRUE(rv::MenuCommands::instance().run(window.get(), "FileClose", rv::kNoMenuIndex) ==
                rv::MenuCommands::Outcome::Handled);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(waitFor([&] { return processEnded(pid); })) << "closing the window ends the script";
    EXPECT_EQ(settings.kiwiScriptPath, "/opt/kiwi/kiwirecorder.py");
    EXPECT_TRUE(settings.kiwiScriptEcho);
}

TEST_F(KiwiWindowTest, StopAndClosingEndEverythingTheScriptStarted)
{
    // Two scripts that survive a plain terminate in different ways: one ignores SIGTERM, the other
    // leaves a child in a session of its own.
    const struct {
        const char *what;
        QByteArray script; // prints "pid <n>" of the process that must end
    } scripts[] = {
        {"a script that ignores SIGTERM", "trap '' TERM\necho \"pid $$\"\nwhile :; do sleep 0.1; done\n"},
        {"a child left running in a session of its own", "setsid sleep 600 &\necho \"pid $!\"\n"},
    };
    for (const auto &s : scripts) {
        // Each script is ended both ways, with a new window and a new run each time.
        for (const bool byClosing : {false, true}) {
            useScript(s.script);
            open();
            window->init(8680.1);
            ASSERT_TRUE(waitFor([&] { return output().startsWith("pid "); })) << s.what;
            const qint64 pid = output().section(' ', 1).toLongLong();
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(control<QPushButton>(*window, "stopButton")->isEnabled()) << s.what;
            if (byClosing)
                window->close();
            else
                control<QPushButton>(*window, "stopButton")->click();
            // Passes only once the printed process itself has ended and the window no longer
            // counts the script as running.
            EXPECT_TRUE(waitFor([&] { return processEnded(pid) && !window->scriptIsRunning(); }, 10000))
                << s.what << (byClosing ? ", closing" : ", Stop");
            EXPECT_FALSE(control<QPushButton>(*window, "stopButton")->isEnabled());
        }
    }
}
