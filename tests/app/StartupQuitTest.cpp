// Start-up and quit order, with the neighbours' entry points recorded and the
// recording stand-in engine in place of the decoding engine. Start-up and quit
// happen once per process, so each test needs a process of its own, as CTest
// runs them; in a run of several tests at once the later ones are skipped.
#include "Controls.h"
#include "RecordingEngine.h"

#include "AnsweringDialogs.h"
#include "FakeBusServices.h"
#include "FileSizeLimit.h"
#include "KiwiScript.h"
#include "LogCapture.h"
#include "ProcessEnded.h"
#include "ProgramBuses.h"
#include "QtPrinters.h"
#include "QuietDialogs.h"
#include "WaitFor.h"
#include "app/App.h"
#include "app/IdleInhibitor.h"
#include "app/MainMenuBar.h"
#include "app/SyslogWindow.h"
#include "app/VersionCheck.h"
#include "base/Guarded.h"
#include "base/SingleWindow.h"
#include "base/ThreadsAtExit.h"
#include "imaging/SatelliteViewerWindow.h"
#include "prefs/PreferencesRecord.h"
#include "prefs/PreferencesWindow.h"
#include "receive/ReceiveWindow.h"
#include "receivers/KiwiWindow.h"
#include "reception/ImageSaver.h"
#include "reception/SoundInputs.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

// The application object with its neighbours' entry points recorded.
class RecordingApp : public rv::App {
public:
    using rv::App::App;

    QStringList steps;
    std::function<bool()> prefsFile = [] { return true; }; // what reading the preferences brings
    const RecordingEngine *recorder = nullptr;

    bool readPreferences() override
    {
        steps << QString("readPreferences, text type '%1'").arg(textType().name);
        return prefsFile();
    }
    bool writePrefsForReal = false;

    rv::AtomicWriteResult writePreferences() override
    {
        if (writePrefsForReal) {
            steps << "writePreferences";
            return rv::App::writePreferences();
        }
        QString step = QString("writePreferences, display x %1").arg(settings().windows.receiveWindowLeft);
        if (recorder)
            step += ", engine: " + recorder->calls().join(' ');
        steps << step;
        return {true, {}};
    }
    // How long opening the logbook keeps the window's thread (a cold disk).
    std::chrono::milliseconds logbookOpening{0};
    void openLogbookStore() override
    {
        steps << QString("openLogbookStore, auto quit %1, activity %2").arg(quitsWithLastWindow()).arg(buses().asked());
        std::this_thread::sleep_for(logbookOpening);
    }
    void startVersionCheck() override { steps << "startVersionCheck"; }
    bool realReceiveWindow = false;
    void showReceiveWindow() override
    {
        if (realReceiveWindow)
            rv::App::showReceiveWindow();
        steps << "showReceiveWindow";
    }
    void showSecondaryWindow(int number) override { steps << QString("showSecondaryWindow %1").arg(number); }

    int writes() const { return int(steps.filter("writePreferences").size()); }
};

RecordingApp *recordingApp = nullptr;
RecordingApp &app()
{
    return *recordingApp;
}

// A window that, like the graphical schedule, keeps a field in App at its close.
class FieldKeepingWindow : public QMainWindow {
protected:
    void closeEvent(QCloseEvent *event) override
    {
        app().steps << QString("window closes, quitting %1").arg(app().isQuitting());
        app().settings().windows.receiveWindowLeft = 77;
        event->accept();
    }
};

// Gives each test a fresh process or skips it.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int testsInThisProcess = 0;
        if (testsInThisProcess++ > 0)
            GTEST_SKIP() << "needs a process of its own";
    }
};
using Quit = Startup;

// A window without commands of its own, opened and put in front.
struct WindowInFront {
    const char *name;
    QWidget *(*open)();
};

void PrintTo(const WindowInFront &window, std::ostream *out)
{
    *out << window.name;
}

class QuitKey : public Startup, public ::testing::WithParamInterface<WindowInFront> { };

} // namespace

TEST_F(Startup, OpenStepRunsInOrder)
{
    app().prefsFile = [] {
        app().settings().general.noUpdateCheck = false;   // whatever this build's default
        app().settings().windows.windowWasOpen[0] = true; // the log window is never reopened
        app().settings().windows.windowWasOpen[1] = true;
        app().settings().windows.windowWasOpen[3] = true;
        app().settings().windows.windowWasOpen[4] = true; // nor the programmable schedule
        return true;
    };
    app().openStep();
    EXPECT_EQ(app().steps,
              QStringList({
                  "readPreferences, text type 'Text File (*.txt)'",
                  "openLogbookStore, auto quit 1, activity 1",
                  "showReceiveWindow",
                  "showSecondaryWindow 1",
                  "showSecondaryWindow 3",
                  "startVersionCheck",
              }));
}

// Counts, at each message box, the start-up steps done by then.
struct StepsAtEachMessage : QuietDialogs {
    QList<qsizetype> stepsDone;
    void message(QWidget *parent, const QString &text) override
    {
        QuietDialogs::message(parent, text);
        stepsDone << app().steps.size();
    }
};

// A station that starts without a sound card, or without a folder for its
// pictures, receives all the same: the boxes that say so show once start-up
// has run to its end (the receiver links, the UDP listener, the version
// check), whether or not anyone answers them.
TEST_F(Startup, ItsMessageBoxesWaitUntilStartUpHasRun)
{
    QTemporaryDir config; // a first start
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    app().realReceiveWindow = true;
    app().prefsFile = [] {
        const bool read = app().rv::App::readPreferences();
        app().settings().general.noUpdateCheck = false; // whatever this build's default
        return read;
    };
    StepsAtEachMessage dialogs;
    app().openStep();
    const qsizetype stepsOfStartUp = app().steps.size();
    EXPECT_EQ(app().steps.last(), "startVersionCheck");
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.size() == 2; })) << dialogs.messages.join('\n').toStdString();
    // The sound devices' box comes with their list, which may come before or after the open step's own.
    QStringList messages = dialogs.messages;
    messages.sort();
    EXPECT_EQ(messages,
              QStringList({rv::SoundInputs::noInputDevicesText(),
                           rv::ImageSaver::noSaveFolderYetText(rv::ImageSaver::userDocumentsFolder())}));
    EXPECT_EQ(dialogs.stepsDone, QList<qsizetype>({stepsOfStartUp, stepsOfStartUp}));
    rv::ReceiveWindow *window = rv::existingWindow<rv::ReceiveWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
}

// The first start with a settings folder says where the pictures go until a
// folder is chosen for them, once: not when the receive window opens again,
// nor at a later start with the same settings.
TEST_F(Startup, TheFirstStartSaysOnceWhereThePicturesGo)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    app().realReceiveWindow = true;
    app().prefsFile = [] { return app().rv::App::readPreferences(); };
    AnsweringDialogs dialogs;
    app().openStep();
    const QString text = rv::ImageSaver::noSaveFolderYetText(rv::ImageSaver::userDocumentsFolder());
    EXPECT_TRUE(
        text.contains(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))));
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.contains(text); }));

    QPointer<rv::ReceiveWindow> closed = rv::existingWindow<rv::ReceiveWindow>();
    ASSERT_FALSE(closed.isNull());
    closed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closed.isNull());
    dialogs.messages.clear();
    ASSERT_TRUE(app().bringToFront());
    // The window's opening has run once its own box has come.
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.contains(rv::SoundInputs::noInputDevicesText()); }));
    EXPECT_EQ(dialogs.messages.filter("Image Save Directory"), QStringList()) << "shown again with the window";

    ASSERT_TRUE(app().rv::App::writePreferences());
    dialogs.messages.clear();
    EXPECT_TRUE(app().rv::App::readPreferences());
    EXPECT_EQ(dialogs.messages, QStringList()) << "shown again at a later start";
}

TEST_F(Startup, NoVersionCheckWhenSwitchedOff)
{
    app().prefsFile = [] {
        app().settings().general.noUpdateCheck = true;
        return true;
    };
    app().openStep();
    EXPECT_FALSE(app().steps.contains("startVersionCheck"));
    EXPECT_EQ(app().steps.filter("showSecondaryWindow").size(), 0) << "no window was open at the last quit";
}

TEST_F(Startup, ApplicationObjectCarriesVersionAndCommands)
{
    EXPECT_EQ(&::App(), recordingApp);
    EXPECT_TRUE(app().version().longVersion.startsWith("Korvane ZO Rivadur Evu "));
    EXPECT_TRUE(app().version().longVersion.endsWith(app().version().shortVersion));
    EXPECT_EQ(app().version().shortVersion,
              QString("%1.%2.%3")
                  .arg(app().version().majorVersion)
                  .arg(app().version().minorVersion)
                  .arg(app().version().bugVersion));
    // The application's own commands are served whatever window is in front.
    rv::MainMenuBar::instance().runEnablingPass();
    for (const char *name : {"EditAboutKorvaneZORivadurEvu", "EditTileWindows", "EditPreferences", "FileQuit"})
        EXPECT_TRUE(rv::MainMenuBar::instance().item(name)->isEnabled()) << name;
}

// What the program keeps is written before the engine is asked to stop, so
// that an engine held up by its sound system costs none of it.
TEST_F(Quit, WindowsCloseThenPrefsAreWrittenOnceThenTheEngineShutsDown)
{
    RecordingEngine recorder;
    app().recorder = &recorder;
    app().openStep();
    FieldKeepingWindow window;
    window.show();
    app().steps.clear();

    rv::MainMenuBar::instance().choose("FileQuit");
    app().quitProgram();                              // a second request
    emit app().lastWindowClosed();                    // the last window closing
    QMetaObject::invokeMethod(&app(), "aboutToQuit"); // Qt's own quit

    EXPECT_EQ(app().steps,
              QStringList({
                  "window closes, quitting 1",
                  "writePreferences, display x 77, engine: ",
              }));
    EXPECT_EQ(recorder.callsNamed("QuitFaxStuff").size(), 1);
    EXPECT_TRUE(app().hasQuit());
    EXPECT_FALSE(app().engineLeftThreadsBehind());
}

// An engine whose sound system holds a thread of it says so at its shutdown:
// the program is told to end without its exit-time teardown, and logs why.
TEST_F(Quit, AnEngineThatLeftAThreadBehindIsToldToTheProgram)
{
    RecordingEngine recorder;
    recorder.setValue("QuitFaxStuff", 1);
    app().recorder = &recorder;
    app().openStep();
    LogCapture log;
    app().quitProgram();
    EXPECT_EQ(app().writes(), 1);
    EXPECT_TRUE(app().engineLeftThreadsBehind());
    EXPECT_EQ(log.lines.filter("did not let the engine stop").size(), 1) << log.lines.join('\n').toStdString();
}

TEST_F(Quit, GivesBackTheSuspendInhibitionTheOpenStepTook)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8()); // before the program's first use of the session bus
    FakeBusServices desktop(bus.address);
    ASSERT_TRUE(desktop.serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                              [](const QDBusMessage &call, const QDBusConnection &) {
                                  return call.member() == "Inhibit" ? call.createReply(5u) : call.createReply();
                              }));
    RecordingEngine recorder;
    app().openStep();
    ASSERT_TRUE(waitFor([] { return app().idleInhibitor() && app().idleInhibitor()->isHeld(); }));
    EXPECT_EQ(app().idleInhibitor()->holder(), rv::IdleInhibitor::Holder::SessionInhibitors);

    app().quitProgram();
    EXPECT_FALSE(app().idleInhibitor()->isHeld());
    // The release is sent without waiting for the answer.
    EXPECT_TRUE(waitFor([&] { return desktop.calls().size() > 1; }));
    EXPECT_EQ(desktop.calls().value(1), "/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.UnInhibit(5)");
}

// A desktop's portal and notification service on a bus of the test's own.
void serveDesktop(FakeBusServices &desktop)
{
    ASSERT_TRUE(desktop.serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                              [](const QDBusMessage &call, const QDBusConnection &) {
                                  return call.member() == "Inhibit"
                                      ? call.createReply(QVariant::fromValue(
                                            QDBusObjectPath("/org/freedesktop/portal/desktop/request/a/b")))
                                      : call.createReply();
                              }));
    ASSERT_TRUE(desktop.serve("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                              [](const QDBusMessage &call, const QDBusConnection &) {
                                  return call.member() == "Notify" ? call.createReply(1u) : call.createReply();
                              }));
}

bool notified(const FakeBusServices &desktop)
{
    return !desktop.calls().filter("org.freedesktop.Notifications.Notify(").isEmpty();
}

// Start-up keeps the window's thread from its event loop for longer than
// the buses' answer limit (a loaded machine at login, a cold disk): the
// buses, real and answering, are kept for the run all the same, the portal
// holds the inhibition and an alert reaches the notification service.
TEST_F(Startup, AStartHeldPastTheBusesLimitKeepsTheBuses)
{
    AnsweringBuses buses;
    ASSERT_TRUE(buses.running()) << "no dbus-daemon";
    FakeBusServices desktop(buses.session.address);
    serveDesktop(desktop);
    app().logbookOpening = std::chrono::milliseconds(rv::BusConnections::kAnswerLimitMs + 2000);
    app().openStep();
    ASSERT_TRUE(waitFor([] { return app().idleInhibitor() && app().idleInhibitor()->hasAnswered(); }, 60000));
    EXPECT_EQ(app().idleInhibitor()->holder(), rv::IdleInhibitor::Holder::Portal);
    EXPECT_TRUE(app().buses().session().isConnected());
    EXPECT_TRUE(app().buses().system().isConnected());
    app().sendNotification("Start", "CFH 6496.4 kHz", "Chart in 5 minutes");
    EXPECT_TRUE(waitFor([&] { return notified(desktop); }, 60000)) << desktop.calls().join('\n').toStdString();
}

// A session bus that holds its connections at the start is done without;
// once it answers, the next alert asks it again and goes through, and the
// inhibition is asked of it.
TEST_F(Startup, ABusSilentAtTheStartIsAskedAgainAndUsed)
{
    SessionBusSilentAtFirst session;
    ASSERT_TRUE(session.listening());
    app().openStep();
    ASSERT_TRUE(waitFor([] { return app().idleInhibitor() && app().idleInhibitor()->hasAnswered(); }, 60000));
    EXPECT_FALSE(app().idleInhibitor()->isHeld());

    const QString address = session.answer();
    ASSERT_FALSE(address.isEmpty()) << "no dbus-daemon";
    FakeBusServices desktop(address);
    serveDesktop(desktop);
    app().sendNotification("Start", "CFH 6496.4 kHz", "Chart in 5 minutes");
    EXPECT_TRUE(waitFor([&] { return notified(desktop); }, 60000)) << desktop.calls().join('\n').toStdString();
    EXPECT_TRUE(waitFor([] { return app().idleInhibitor()->holder() == rv::IdleInhibitor::Holder::Portal; }, 60000));
}

TEST_F(Quit, PrefsAreWrittenWhenTheEngineShutdownFails)
{
    app().openStep();
    app().engine().useLibrary("/nonexistent/libdivedovodorodo.so");
    LogCapture log;
    const QStringList &diagnostics = log.lines;
    app().quitProgram();
    EXPECT_EQ(app().writes(), 1);
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_TRUE(diagnostics[0].startsWith("QuitFaxStuff")) << diagnostics[0].toStdString();
}

TEST_F(Quit, UnreadPrefsAreNeverOverwritten)
{
    RecordingEngine recorder;
    app().prefsFile = []() -> bool { throw std::runtime_error("unreadable preferences"); };
    EXPECT_FALSE(rv::runGuarded("App.openStep", [] { app().openStep(); }));
    app().quitProgram();
    EXPECT_EQ(app().writes(), 0);
    EXPECT_EQ(recorder.callsNamed("QuitFaxStuff").size(), 1);
}

TEST_F(Quit, AnExistingFileThatCouldNotBeReadIsNeverOverwritten)
{
    RecordingEngine recorder;
    app().prefsFile = [] { return false; };
    app().openStep();
    app().quitProgram();
    EXPECT_EQ(app().writes(), 0);
}

TEST_F(Quit, ClosingTheLastWindowQuitsTheRunningProgram)
{
    RecordingEngine recorder;
    app().openStep();
    auto *window = new FieldKeepingWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QTimer::singleShot(0, window, &QWidget::close);
    QTimer::singleShot(5000, &app(), [] {
        ADD_FAILURE() << "still running";
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(app().exec(), 0);
    EXPECT_EQ(app().steps.filter("window closes").join(""), "window closes, quitting 0")
        << "a window the user closes is not closed by quitting";
    EXPECT_EQ(app().writes(), 1);
}

TEST_F(Quit, TheKiwiScriptEndsWithTheProgram)
{
    QTemporaryDir folder;
    // The script leaves two sleepers behind and exits: one in its process
    // group, one in a session of its own.
    const QString prefix =
        kiwiScriptPrefix(folder, "sleep 600 &\nfirst=$!\nsetsid sleep 600 &\necho \"sleepers $first $!\"\n");
    ASSERT_FALSE(prefix.isEmpty());
    app().settings().kiwi.kiwiScriptPath = prefix;
    app().runKiwiScript(8680.1);
    rv::KiwiWindow *window = rv::existingWindow<rv::KiwiWindow>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return control<QLabel>(*window, "scriptOutputLabel")->text().startsWith("sleepers "); }));
    const qint64 inGroup = control<QLabel>(*window, "scriptOutputLabel")->text().section(' ', 1, 1).toLongLong();
    const qint64 inSession = control<QLabel>(*window, "scriptOutputLabel")->text().section(' ', 2, 2).toLongLong();
    ASSERT_GT(inGroup, 0);
    ASSERT_GT(inSession, 0);

    app().quitProgram();
    EXPECT_TRUE(waitFor([&] { return processEnded(inGroup) && processEnded(inSession); }));
}

TEST_F(Quit, EndsTheVersionRequestStillUnderWay)
{
    // A version server that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> request;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { request = silent.nextPendingConnection(); });
    app().setVersionServerAddress(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    app().rv::App::startVersionCheck();
    ASSERT_TRUE(waitFor([&] { return request && request->bytesAvailable() > 0; })) << "the request arrives";

    app().quitProgram();
    EXPECT_TRUE(waitFor([&] { return !request || request->state() == QAbstractSocket::UnconnectedState; }))
        << "the request ends with the quit, before the application object goes";
}

// A start-up step that comes after the quit (a signal during start-up) does
// not begin a version check.
TEST_F(Quit, NoVersionCheckBeginsOnceAQuitWasAsked)
{
    app().quitProgram(rv::QuitRequest::Signal);
    app().rv::App::startVersionCheck();
    EXPECT_EQ(app().findChildren<rv::VersionCheck *>(), QList<rv::VersionCheck *>());
}

TEST_F(Quit, OneFromASignalLogsAPreferencesFileItCouldNotWriteAndEnds)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    app().writePrefsForReal = true;
    app().openStep();
    AnsweringDialogs dialogs;
    LogCapture log;
    {
        FileSizeLimit full(rv::PreferencesRecord::encode(rv::Settings{}).size() / 2); // a full disk
        app().quitProgram(rv::QuitRequest::Signal);
    }
    EXPECT_TRUE(app().hasQuit());
    EXPECT_EQ(app().writes(), 1);
    EXPECT_EQ(dialogs.messages, QStringList()) << "no message box waits for an answer";
    EXPECT_EQ(log.lines.filter("The preferences could not be saved").size(), 1) << log.lines.join('\n').toStdString();
}

// Quits with a logbook entry waiting for a logbook another program holds
// locked; answers the file that keeps it. The logbook lives in a folder of
// the test's own.
QString quitWithALogbookEntryWaiting(rv::QuitRequest from, const QTemporaryDir &data)
{
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    app().rv::App::openLogbookStore();
    rv::LogbookStore &logbook = app().logbook();
    const QString lockName = QStringLiteral("quit-test-lock");
    {
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        lock.setDatabaseName(logbook.logbookFile());
        EXPECT_TRUE(lock.open() && QSqlQuery(lock).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        logbook.addLogEntry("NMF", "Boston", "USA", "2024-03-05 07:04:09", "2024-03-05 07:20:00", 12750.0, {});
        EXPECT_EQ(logbook.waitingEntries(), 1);
        app().quitProgram(from);
        lock.close();
    }
    QSqlDatabase::removeDatabase(lockName);
    EXPECT_TRUE(app().hasQuit());
    return logbook.keptEntriesFile();
}

QString keptAtQuitMessage(const QString &kept)
{
    return QStringLiteral("1 reception could not be logged: the logbook %1 is in use by another program. It is kept "
                          "in %2 and will be logged at the next start.")
        .arg(app().logbook().logbookFile(), kept);
}

TEST_F(Quit, OneFromASignalKeepsTheWaitingLogbookEntriesAndSaysWhereInTheLog)
{
    QTemporaryDir data;
    AnsweringDialogs dialogs;
    LogCapture log;
    const QString kept = quitWithALogbookEntryWaiting(rv::QuitRequest::Signal, data);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(dialogs.messages.filter("could not be logged"), QStringList()) << "no message box waits for an answer";
    EXPECT_EQ(log.lines.filter(keptAtQuitMessage(kept)).size(), 1) << log.lines.join('\n').toStdString();
}

TEST_F(Quit, OneTheUserAskedForSaysWhereTheWaitingLogbookEntriesAreKept)
{
    QTemporaryDir data;
    AnsweringDialogs dialogs;
    const QString kept = quitWithALogbookEntryWaiting(rv::QuitRequest::User, data);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(dialogs.messages.filter("could not be logged"), QStringList{keptAtQuitMessage(kept)});
}

int main(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    RecordingApp application(argc, argv);
    application.engine().useLibrary(RecordingEngine::libraryPath());
    recordingApp = &application;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The log window, Preferences and the satellite viewer bind no menu command,
// yet while one of them is in front the program's keys still work.
TEST_P(QuitKey, CtrlQQuitsFromTheWindowInFront)
{
    RecordingEngine recorder;
    app().openStep();
    QWidget *window = GetParam().open();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(app().hasQuit());
}

INSTANTIATE_TEST_SUITE_P(
    WindowsWithoutCommands, QuitKey,
    ::testing::Values(WindowInFront{"LogWindow",
                                    [] {
                                        QWidget *log = &app().syslogWindow();
                                        log->show();
                                        return log;
                                    }},
                      WindowInFront{"Preferences",
                                    [] {
                                        rv::MainMenuBar::instance().choose("EditPreferences");
                                        return static_cast<QWidget *>(rv::existingWindow<rv::PreferencesWindow>());
                                    }},
                      WindowInFront{
                          "SatelliteViewer",
                          [] { return static_cast<QWidget *>(new rv::SatelliteViewerWindow(app().worldMap())); }}),
    [](const ::testing::TestParamInfo<WindowInFront> &each) { return std::string(each.param.name); });
