// Starts the real program from the build tree under the offscreen platform and
// quits it as the desktop would.
#include "HoldingSocket.h"
#include "PrivateSoundServer.h"
#include "ProgramHome.h"
#include "WaitFor.h"

#include "base/ShippedData.h"
#include "prefs/PreferencesFile.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <sys/stat.h>

namespace {

// Start-up and quit under the sanitizer on a busy machine take seconds.
constexpr int kWaitMs = 60000;

// The running copy's line (under --verbose) once it answers other starts.
const QByteArray kAnswering = "Other starts with these settings are answered through";

// Every file and folder below `root`, relative to it.
QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    return entries;
}

// Reads what `process` writes on standard error into `errors` until it holds
// `text`; answers whether it came.
bool readErrorsUntil(QProcess &process, const QByteArray &text, QByteArray &errors)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!errors.contains(text) && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
    }
    return errors.contains(text);
}

// The file's inode: the preferences are written to a new file that replaces the old.
ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

struct ProgramRun {
    QTemporaryDir home;    // HOME, with the XDG folders inside
    QTemporaryDir working; // the working directory
    QProcess process;
    QString executable;

    explicit ProgramRun(const QString &program = qEnvironmentVariable("RIVADUR_BUILD_DIR") + "/bin/rivadur")
        : executable(program)
    {
        process.setProcessEnvironment(programEnvironmentIn(home));
        process.setWorkingDirectory(working.path());
        process.setProgram(program);
        // Without this the start-up would ask the version server on the network.
        rv::Settings settings;
        settings.general.noUpdateCheck = true;
        rv::PreferencesFile(home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs")).write(settings);
    }

    // Starts the program and lets its start-up run as far as the logbook.
    void startAndWaitForTheLogbook()
    {
        process.start();
        ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
        const QString logbook = home.filePath(".local/share/KVS REDED/KVS-REDED-Logbook.sqlite");
        waitFor([&] { return QFile::exists(logbook); }, kWaitMs);
    }

    // Starts the program with --verbose and waits until it answers other
    // starts: the window is up and the event loop runs. Then ends it with
    // SIGTERM, as the desktop does, and answers whether all went so.
    void answersAnotherStartAndQuits()
    {
        process.setArguments({"--verbose"});
        process.start();
        QByteArray errors;
        ASSERT_TRUE(readErrorsUntil(process, kAnswering, errors)) << errors.toStdString();
        std::unique_ptr<QProcess> second = startAgain();
        ASSERT_TRUE(second->waitForFinished(kWaitMs)) << "the first copy does not answer";
        EXPECT_EQ(second->exitCode(), 0);
        ASSERT_TRUE(readErrorsUntil(process, "Another start brought ", errors)) << errors.toStdString();
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(kWaitMs)) << "still running after SIGTERM";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(lockFile()));
    }

    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }

    // The same, then sends it `signal` (a signal that came earlier would be
    // handled after start-up all the same).
    void startAndSignal(int signal)
    {
        startAndWaitForTheLogbook();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(kWaitMs)) << "still running after signal " << signal;
    }

    // Another start of the program with the same HOME and settings.
    std::unique_ptr<QProcess> startAgain(const QStringList &arguments = {})
    {
        auto again = std::make_unique<QProcess>();
        again->setProcessEnvironment(process.processEnvironment());
        again->setWorkingDirectory(process.workingDirectory());
        again->setProgram(executable);
        again->setArguments(arguments);
        again->start();
        EXPECT_TRUE(again->waitForStarted(kWaitMs)) << again->errorString().toStdString();
        return again;
    }

    QString lockFile() const { return home.filePath(".config/rivadur/rivadur.lock"); }

    // What the program wrote on standard error, less the line the offscreen
    // platform of the tests writes for every window of fixed size (a
    // desktop's platform does not).
    QByteArray errorsOfTheProgram()
    {
        return process.readAllStandardError().replace("This plugin does not support propagateSizeHints()\n", "");
    }
};

} // namespace

// A sound server that answers the first connection and holds every later one,
// as one that hangs does: the sound devices cannot be listed, and the program
// still shows its window, answers other starts and quits on a signal.
TEST(Executable, ASoundServerThatHoldsItsConnectionsDoesNotHoldUpTheProgram)
{
    PrivateSoundServer server;
    if (!server.start())
        GTEST_SKIP() << server.whyNot();
    ProgramRun run;
    HoldingSocket proxy(run.home.filePath("held-sound-server"), QString::fromStdString(server.socketPath()), 1);
    ASSERT_TRUE(proxy.listening());
    run.setEnvironment("PULSE_SERVER", "unix:" + run.home.filePath("held-sound-server"));
    run.answersAnotherStartAndQuits();
    EXPECT_GE(proxy.held(), 1) << "the program asked the sound server more than once";
}

// A message bus that accepts and never answers, as a bus daemon that has
// stopped does: the program does without it.
TEST(Executable, AMessageBusThatNeverAnswersDoesNotHoldUpTheProgram)
{
    ProgramRun run;
    HoldingSocket bus(run.home.filePath("held-bus"));
    ASSERT_TRUE(bus.listening());
    run.setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + run.home.filePath("held-bus"));
    run.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + run.home.filePath("held-bus"));
    run.answersAnotherStartAndQuits();
    EXPECT_GE(bus.held(), 2) << "both buses were asked";
}

// SIGHUP comes when the terminal or the session that started the program
// closes: a quit like the others, which writes the preferences and lets go of
// the lock and the socket.
TEST(Executable, QuitsCleanlyOnTerminationSignals)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ProgramRun run;
        const QString prefs = run.home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs");
        const ino_t before = inodeOf(prefs);
        run.startAndSignal(signal);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.process.readAllStandardError().toStdString();
        EXPECT_EQ(run.process.exitCode(), 0);
        EXPECT_NE(inodeOf(prefs), before) << "signal " << signal << " ended the run without writing its preferences";
        EXPECT_FALSE(QFile::exists(run.lockFile())) << "signal " << signal;
        EXPECT_EQ(QDir(run.home.filePath("runtime")).entryList(QDir::System | QDir::NoDotAndDotDot), QStringList())
            << "signal " << signal << " left the socket";

        EXPECT_EQ(entriesBelow(run.working.path()), QStringList()) << "wrote into the working directory";
        // The configuration folder holds the preferences; the data folder the
        // logbook; the run-time folder belongs to the session.
        for (const QString &entry : entriesBelow(run.home.path()))
            EXPECT_TRUE(entry.startsWith(".config") || entry.startsWith(".local") || entry.startsWith("runtime"))
                << "wrote " << entry.toStdString();
        EXPECT_TRUE(QFile::exists(run.home.filePath(".local/share/KVS REDED/KVS-REDED-Logbook.sqlite")))
            << "start-up opens (and creates) the logbook";
        EXPECT_FALSE(run.process.readAllStandardError().contains("Preferences read from")) << "debug lines are off";
    }
}

// Starts the program with the server's monitor as its stored sound input
// and waits until it records from it; `prefsBefore` is the inode of the
// preferences as stored.
void startRecordingFrom(const PrivateSoundServer &server, ProgramRun &run, ino_t &prefsBefore)
{
    const QString prefs = run.home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs");
    rv::Settings settings;
    settings.general.noUpdateCheck = true;
    settings.audio.soundInputDevice = QString::fromLatin1(PrivateSoundServer::kSourceName);
    ASSERT_TRUE(rv::PreferencesFile(prefs).write(settings));
    run.setEnvironment("PULSE_SERVER", QString::fromStdString(server.serverAddress()));
    prefsBefore = inodeOf(prefs);
    run.process.start();
    ASSERT_TRUE(run.process.waitForStarted(kWaitMs)) << run.process.errorString().toStdString();
    ASSERT_TRUE(waitFor([&] { return server.recordsStreamNamed("radiofax"); }, kWaitMs))
        << "the program records from the stored input";
}

// A quit signal writes the preferences and ends the program, its lock let go.
void quitsOnSIGTERM(ProgramRun &run, ino_t prefsBefore)
{
    ::kill(pid_t(run.process.processId()), SIGTERM);
    EXPECT_TRUE(run.process.waitForFinished(kWaitMs)) << "still running after SIGTERM";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.process.readAllStandardError().toStdString();
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_NE(inodeOf(run.home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs")), prefsBefore)
        << "the preferences were not written";
    EXPECT_FALSE(QFile::exists(run.lockFile()));
}

// A sound server that stops answering (SIGSTOP) while the program records
// from it holds up no quit: a quit signal writes the preferences and ends
// the program, its lock and socket let go, though the engine cannot stop its
// capture.
TEST(Executable, AQuitSignalEndsTheProgramWhileItsSoundServerIsStopped)
{
    PrivateSoundServer server;
    if (!server.start())
        GTEST_SKIP() << server.whyNot();
    ProgramRun run;
    ino_t prefsBefore = 0;
    startRecordingFrom(server, run, prefsBefore);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    server.freeze();
    quitsOnSIGTERM(run, prefsBefore);
    server.thaw();
}

// A capture's read stays inside the sound library for good while the sound
// server answers (a deadlock of the library's own, held by a preloaded
// library of the test's): the program leaves that capture behind and records
// from the same source afresh, and the capture left behind holds up no quit.
TEST(Executable, ACaptureStuckInTheSoundLibraryIsReplacedAndHoldsNoQuit)
{
    PrivateSoundServer server;
    if (!server.start())
        GTEST_SKIP() << server.whyNot();
    ProgramRun run;
    const QString holdTheNextRead = run.home.filePath("hold-the-next-read");
    run.setEnvironment("LD_PRELOAD", QStringLiteral(STUCK_SOUND_READ_PATH));
    run.setEnvironment("RIVADUR_STUCK_READ_FILE", holdTheNextRead);
    run.setEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0"); // the sanitizer's build: it is preloaded first
    ino_t prefsBefore = 0;
    startRecordingFrom(server, run, prefsBefore);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(QFile(holdTheNextRead).open(QIODevice::WriteOnly));
    EXPECT_TRUE(waitFor([&] { return server.streamsRecordingNamed("radiofax") == 2; }, kWaitMs))
        << "the capture stuck, and a fresh one";
    quitsOnSIGTERM(run, prefsBefore);
}

// A start with nothing wrong (the sound devices listed, JACK and ALSA probed
// whether their servers run or not, the windows shown) and a quit say nothing
// on the terminal.
TEST(Executable, NormalStartAndQuitWriteNothingOnStandardError)
{
    ProgramRun run;
    run.startAndSignal(SIGTERM);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_EQ(run.errorsOfTheProgram().toStdString(), "");
}

// The program finds its engine and data relative to its own folder: an
// install under a prefix, moved elsewhere afterwards, starts as quietly as
// the build tree.
TEST(Executable, AnInstallRunsFromWhereverItIsMoved)
{
    QTemporaryDir root;
    QProcess install;
    install.start(CMAKE_COMMAND_PATH,
                  {"--install", qEnvironmentVariable("RIVADUR_BUILD_DIR"), "--prefix", root.filePath("installed")});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(QDir().rename(root.filePath("installed"), root.filePath("moved")));
    const QString bin = root.filePath("moved/bin");
    for (const char *data : {"sked.txt", "stateline.txt"})
        EXPECT_TRUE(QFile::exists(rv::shippedDataFile(bin, data))) << data;

    ProgramRun run(bin + "/rivadur");
    run.startAndSignal(SIGTERM);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_EQ(run.errorsOfTheProgram().toStdString(), "") << "the engine is found through the program's run path";
}

TEST(Executable, AnswersItsOptionsWithoutStartingOrWritingAnything)
{
    const struct {
        QStringList arguments;
        int status;
        const char *output;           // expected in standard output, or in standard error on failure
        const char *absent = nullptr; // not in that output
    } cases[] = {
        {{"--help"}, 0, "--verbose", "--platform"},
        {{"-h"}, 0, "Usage: rivadur [options]"},
        // Qt's own options too, without a window system.
        {{"--help-all"}, 0, "--visual <id>"},
        {{"--help-all", "-platform", "xcb"}, 0, "Displays help including Qt specific options."},
        {{"--version"}, 0, "rivadur "},
        {{"--verbose", "--version"}, 0, "rivadur "},
        {{"-name", "station", "-visual", "0x21", "--version"}, 0, "rivadur "},
        {{"--bogus"}, 2, "rivadur: Unknown option 'bogus'.", "Usage:"},
        {{"-x"}, 2, "Unknown option 'x'."},
        {{"picture.wav"}, 2, "rivadur: Unexpected argument 'picture.wav'."},
    };
    for (const auto &c : cases) {
        ProgramRun run;
        const QStringList homeBefore = entriesBelow(run.home.path());
        // No window system at all: the answer must come before any is needed.
        QProcessEnvironment environment = run.process.processEnvironment();
        environment.insert("QT_QPA_PLATFORM", "no-such-platform");
        run.process.setProcessEnvironment(environment);
        run.process.setArguments(c.arguments);
        run.process.start();
        const QString what = c.arguments.join(' ');
        ASSERT_TRUE(run.process.waitForFinished(kWaitMs)) << what.toStdString();
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << what.toStdString();
        EXPECT_EQ(run.process.exitCode(), c.status) << what.toStdString();
        const QByteArray output =
            c.status == 0 ? run.process.readAllStandardOutput() : run.process.readAllStandardError();
        EXPECT_TRUE(output.contains(c.output)) << what.toStdString() << ": " << output.toStdString();
        EXPECT_FALSE(c.absent && output.contains(c.absent)) << what.toStdString() << ": " << output.toStdString();
        EXPECT_EQ(entriesBelow(run.home.path()), homeBefore) << what.toStdString();
        EXPECT_EQ(entriesBelow(run.working.path()), QStringList()) << what.toStdString();
    }
}

TEST(Executable, VerboseWritesTheDiagnosticLines)
{
    ProgramRun run;
    run.process.setArguments({"--verbose"});
    run.process.start();
    ASSERT_TRUE(run.process.waitForStarted(kWaitMs)) << run.process.errorString().toStdString();
    QByteArray errors;
    EXPECT_TRUE(readErrorsUntil(run.process, "Preferences read from", errors)) << errors.toStdString();
    ::kill(pid_t(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(kWaitMs));
    EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
}

// Started again with the same settings, the program does not run a second
// copy: it brings the running one's window forward and ends.
TEST(Executable, ASecondStartBringsTheRunningCopyForwardAndEnds)
{
    ProgramRun run;
    run.process.setArguments({"--verbose"});
    run.process.start();
    QByteArray errors;
    // A start that came earlier would wait for it, but not for ever: a
    // sanitizer build on a busy machine may take longer than that to start.
    ASSERT_TRUE(readErrorsUntil(run.process, kAnswering, errors)) << errors.toStdString();

    std::unique_ptr<QProcess> second = run.startAgain();
    ASSERT_TRUE(second->waitForFinished(kWaitMs)) << "the second start still runs";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // One line, for a start from a terminal.
    EXPECT_EQ(second->readAllStandardError().toStdString(),
              "Korvane ZO Rivadur Evu is already running with the settings in " +
                  QDir::toNativeSeparators(run.home.filePath(".config/rivadur")).toStdString() +
                  "; its window was brought to the front.\n");

    // The receive window, or the message that the start-up shows in front of it
    // (this machine may have no sound card).
    EXPECT_TRUE(readErrorsUntil(run.process, "Another start brought ", errors)) << errors.toStdString();
    EXPECT_TRUE(errors.contains("rv::ReceiveWindow \"Korvane ZO Rivadur Evu") || errors.contains("QMessageBox"))
        << errors.toStdString();
    EXPECT_EQ(run.process.state(), QProcess::Running) << "the first copy goes on";
    ::kill(pid_t(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(kWaitMs));
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(run.lockFile())) << "a copy that ends lets go of its lock";
}

// Without a window system to show its windows on, the program says so in
// one plain line and ends with status 1 (not Qt's lines and an abort).
TEST(Executable, WithoutADisplayItSaysSoAndEnds)
{
    const struct {
        const char *what;
        const char *display; // DISPLAY, or none
    } cases[] = {{"no display", nullptr}, {"a display that is not there", ":97"}};
    for (const auto &c : cases) {
        ProgramRun run;
        run.setEnvironment("QT_QPA_PLATFORM", "xcb");
        if (c.display)
            run.setEnvironment("DISPLAY", c.display);
        run.process.start();
        ASSERT_TRUE(run.process.waitForFinished(kWaitMs)) << c.what;
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(run.process.exitCode(), 1) << c.what;
        EXPECT_EQ(run.process.readAllStandardError().toStdString(),
                  "rivadur: no display to show its windows on: start it in a desktop session (X11 or Wayland)\n")
            << c.what;
        EXPECT_FALSE(QFile::exists(run.lockFile())) << c.what;
    }
}

// A kill as a preferences write replaces the file leaves what it had written
// beside the preferences; the next start removes that, and nothing else: the
// user's own copies of the preferences beside them stay, whatever their names.
TEST(Executable, TheNextStartRemovesWhatAKilledPreferencesWriteLeft)
{
    ProgramRun run;
    const QString prefs = "KVS ZO Rivadur Evu Prefs";
    const QStringList usersFiles = {prefs + ".backup", prefs + ".old", prefs + ".writing.d", "notes.txt"};
    const QDir config(run.home.filePath(".config/rivadur"));
    for (const QString &name : usersFiles) {
        QFile file(config.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    const QProcessEnvironment environment = run.process.processEnvironment();
    run.setEnvironment("LD_PRELOAD", KILL_AT_RENAME_LIBRARY);
    run.setEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0");
    run.setEnvironment("RIVADUR_KILL_AT_RENAME", "1");
    run.startAndSignal(SIGTERM);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(run.process.exitStatus(), QProcess::CrashExit) << "killed as its quit wrote the preferences";
    QStringList leftByTheKill = config.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : usersFiles + QStringList{prefs, "rivadur.lock"})
        leftByTheKill.removeAll(name);
    EXPECT_FALSE(leftByTheKill.isEmpty()) << "the kill left nothing";

    run.process.setProcessEnvironment(environment);
    run.process.setArguments({"--verbose"});
    run.process.start();
    QByteArray errors;
    ASSERT_TRUE(readErrorsUntil(run.process, kAnswering, errors)) << errors.toStdString();
    ::kill(pid_t(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(kWaitMs));
    EXPECT_EQ(run.process.exitCode(), 0);
    QStringList expected = usersFiles + QStringList{prefs};
    expected.sort();
    EXPECT_EQ(config.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" | ").toStdString(),
              expected.join(" | ").toStdString())
        << "left by the kill: " << leftByTheKill.join(" | ").toStdString();
    for (const QString &name : usersFiles) {
        QFile file(config.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == "the user's own") << name.toStdString();
    }
}

// A copy that crashed leaves its lock and socket behind; the next start runs
// all the same, and answers the start after it.
TEST(Executable, ACopyThatCrashedDoesNotKeepTheNextStartFromRunning)
{
    ProgramRun run;
    run.startAndSignal(SIGKILL);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(QFile::exists(run.lockFile())) << "the crash leaves the lock";

    std::unique_ptr<QProcess> next = run.startAgain({"--verbose"});
    QByteArray errors;
    ASSERT_TRUE(readErrorsUntil(*next, kAnswering, errors)) << "it runs: " << errors.toStdString();
    std::unique_ptr<QProcess> third = run.startAgain();
    ASSERT_TRUE(third->waitForFinished(kWaitMs));
    EXPECT_EQ(third->exitCode(), 0) << third->readAllStandardError().toStdString();
    EXPECT_TRUE(readErrorsUntil(*next, "Another start brought", errors)) << errors.toStdString();
    ::kill(pid_t(next->processId()), SIGTERM);
    ASSERT_TRUE(next->waitForFinished(kWaitMs));
    EXPECT_EQ(next->exitCode(), 0);
}

// A station whose name server never answers: the version check still looks
// the server up when the quit comes, and the quit does not wait for it. The
// program runs in a user and network namespace of its own, where the only
// name server is an address whose packets go nowhere.
TEST(Executable, AQuitDoesNotWaitForANameServerThatNeverAnswers)
{
    ProgramRun run;
    rv::Settings settings;
    settings.general.noUpdateCheck = false;
    rv::PreferencesFile(run.home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs")).write(settings);
    QFile resolver(run.home.filePath("resolv.conf"));
    ASSERT_TRUE(resolver.open(QIODevice::WriteOnly));
    resolver.write("nameserver 10.9.9.2\noptions timeout:30 attempts:5\n");
    resolver.close();
    const QString isolated = "ip link set lo up && ip route add 10.9.9.0/24 dev lo && "
                             "mount --bind \"$1\" /etc/resolv.conf && exec \"$2\" \"$3\"";
    QProcess probe;
    probe.start("unshare", {"-rmn", "--", "sh", "-c", isolated, "sh", resolver.fileName(), "true", ""});
    if (!probe.waitForFinished(kWaitMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no user and network namespaces here: " << probe.readAllStandardError().toStdString();

    run.process.setProgram("unshare");
    run.process.setArguments(
        {"-rmn", "--", "sh", "-c", isolated, "sh", resolver.fileName(), run.executable, "--verbose"});
    run.process.start();
    QByteArray errors;
    ASSERT_TRUE(readErrorsUntil(run.process, kAnswering, errors)) << errors.toStdString();
    // Once another start has been answered the event loop has run a while:
    // the version server's name is being looked up.
    std::unique_ptr<QProcess> second = run.startAgain();
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_TRUE(readErrorsUntil(run.process, "Another start brought ", errors)) << errors.toStdString();
    ::kill(pid_t(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(kWaitMs)) << "the quit waits for the name server";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(run.lockFile()));
}

// A FIFO in the preferences file's place is never opened (that would wait for
// a writer for ever, deaf to signals, holding the lock): the program starts
// with its defaults, quits on a signal and leaves the FIFO as it found it.
TEST(Executable, AFifoForAPreferencesFileDoesNotHoldUpTheStart)
{
    ProgramRun run;
    const QString prefs = run.home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs");
    ASSERT_TRUE(QFile::remove(prefs));
    ASSERT_EQ(::mkfifo(QFile::encodeName(prefs).constData(), 0600), 0);
    run.process.setArguments({"--verbose"});
    run.process.start();
    QByteArray errors;
    ASSERT_TRUE(readErrorsUntil(run.process, kAnswering, errors)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QFile::encodeName(prefs) + " is a FIFO")) << errors.toStdString();
    ::kill(pid_t(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(kWaitMs));
    EXPECT_EQ(run.process.exitCode(), 0);
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(prefs).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_FALSE(QFile::exists(run.lockFile()));
}
