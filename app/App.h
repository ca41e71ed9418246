#pragma once

#include "app/BusConnections.h"
#include "app/ThisRelease.h"
#include "base/AtomicFile.h"
#include "base/FileType.h"
#include "base/ProcessRunner.h"
#include "base/Settings.h"
#include "base/TooltipFilter.h"
#include "base/UtcClock.h"
#include "base/WindowPlacement.h"
#include "logbook/LogbookStore.h"
#include "reception/EngineClient.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class DesktopNotifier;

namespace rv {

class IdleInhibitor;
class KiwiWindow;
class ReceiveTuningTarget;
class BroadcastScheduleWindow;
class SyslogWindow;
class TuningTarget;
class VersionCheck;
class WindowOrder;
class ReceiveWindow;
class GraphicalScheduleWindow;
class ProgrammableScheduleWindow;
class LogbookWindow;
class PreferencesWindow;
class WorldMap;

// Where a quit comes from. Only a quit the user asked for (the Quit command,
// the last window closed) may stop to show a message; one from a signal or
// from the session's end reports in the log and ends.
enum class QuitRequest { User, Signal, SessionEnd };

// Whether a process named in `processNames` counts as the companion program
// `companionFileName`: the first 7 characters match, letter case aside.
bool isCompanionRunning(const QString &companionFileName, const QStringList &processNames);

// The application object: owns the settings of the run and the program-wide
// services (the logbook store, the idle inhibitor, the notifier, the file
// types), runs start-up (openStep) and quit (quitProgram, closeStep), binds
// the application-wide menu commands, and makes the windows, handing each the
// settings and services it needs. Reached through the global accessor ::App(),
// which only the application layer and tests use.
//
// Quitting: quitProgram() runs the quit sequence once, whichever way quitting starts
// (the Quit command, the last window closed, SIGTERM/SIGINT/SIGHUP, Qt's own quit):
// a version check still under way is ended, every open window is closed (a window's close step can tell from
// isQuitting() that the application is quitting, so that it keeps its open
// flag and stores its fields in the settings), then closeStep writes
// the preferences, keeps the logbook entries that still wait (after one last,
// bounded try to log them) and shuts the engine down, then the event loop
// ends.
class App : public QApplication {
    Q_OBJECT
public:
    // Creates the application object with this build's version data and the
    // shared menu bar, and binds the application-wide menu commands.
    App(int &argc, char **argv);
    ~App() override;

    Settings &settings() { return m_settings; }
    // The decoding engine of the run.
    EngineClient &engine() { return m_engine; }
    // The program's one way to run external commands.
    ProcessRunner &processRunner() { return m_processRunner; }
    // What tuning from a schedule asks of the receive side; it reaches the
    // receive window through its accessor.
    TuningTarget &tuningTarget();
    // The UTC clock the windows take their times from (tests put a fixed one).
    const UtcClock &utcClock() const { return m_utcClock; }
    void setUtcClock(UtcClock clock) { m_utcClock = std::move(clock); }

    // The version of this build, as the About box and the version check tell it.
    const VersionData &version() const { return m_version; }
    // The server the version check asks (tests put one of their own).
    void setVersionServerAddress(const QString &address) { m_versionServerAddress = address; }
    // Closing the last window quits the application once the open step has run.
    bool quitsWithLastWindow() const { return m_quitsWithLastWindow; }
    // The file type the text files of the save dialogs take.
    const FileType &textType() const { return m_textType; }

    // The start-up sequence; run once, before the event loop dispatches user events.
    void openStep();
    // Writes the preferences, keeps the logbook entries still waiting for the
    // next start and shuts the decoding engine down; never cancels (returns false).
    bool closeStep();

    void quitProgram(QuitRequest from = QuitRequest::User);
    bool isQuitting() const { return m_quitStarted; }
    // True once the quit sequence has run to its end.
    bool hasQuit() const { return m_quitFinished; }
    // The engine's shutdown left a thread behind that the sound system still
    // holds: the process must end without its exit-time teardown, which
    // would pull the engine away under that thread.
    bool engineLeftThreadsBehind() const { return m_engineLeftThreadsBehind; }

    // Starts the companion program at sdrUnoCompanionPath unless a process of
    // that name runs already.
    void launchSdrUnoCompanion();

    // Entry points of neighbouring parts of the program.
    // Reads the preferences file into the settings; true when the file may be
    // replaced at quit (it was read, or there was none).
    virtual bool readPreferences();
    // Writes the settings to the preferences file; a failure keeps the old
    // file and is shown in a message, or only logged when a quit the user did
    // not ask for is under way.
    virtual AtomicWriteResult writePreferences();
    virtual void openLogbookStore();
    // Starts the version check, unless the program is quitting; it belongs
    // to the application object, and quitting ends a check still under way
    // at once, whatever the network does.
    virtual void startVersionCheck();
    // Posts a desktop notification at once (the schedule's start alert).
    virtual void sendNotification(const QString &title, const QString &subtitle, const QString &text);
    // Shows the receive window (its first reference creates and opens it).
    virtual void showReceiveWindow();
    // Shows the secondary window of that window number (schedule, logbook or
    // graphical schedule), creating it on first reference.
    virtual void showSecondaryWindow(int windowNumber);

    // The windows: the first reference creates and opens one, after a close
    // the next reference creates a new one.
    ReceiveWindow &receiveWindow();
    PreferencesWindow &preferencesWindow();
    SyslogWindow &syslogWindow();
    BroadcastScheduleWindow &broadcastScheduleWindow();
    LogbookWindow &logbookWindow();
    KiwiWindow &kiwiWindow();
    GraphicalScheduleWindow &graphicalScheduleWindow();
    // The open programmable schedule window, or nullptr (theProgSkedWindow).
    // The New and Open commands make it; its close forgets it, so the commands
    // show again.
    ProgrammableScheduleWindow *programmableScheduleWindow() const;
    // Shows a window and brings it to the front.
    static void showInFront(QWidget &window);
    // Another start of the program with the same settings: brings the dialog
    // that waits for an answer, else the receive window (opened again if it
    // was closed), to the front, from the event loop. False while quitting,
    // when there is nothing to bring forward.
    bool bringToFront();

    // The logbook, made on first use; openLogbookStore opens it.
    LogbookStore &logbook();
    // The map lines the satellite image viewers draw, from the shipped
    // stateline.txt; read and drawn on the first use of the run.
    WorldMap &worldMap();
    // The message buses, asked at the open step without waiting for them,
    // and again before a notification while one has not answered.
    const BusConnections &buses() const { return m_buses; }
    // The idle inhibitor taken for the whole run once the buses have
    // answered (or not), and again when a bus that did not answer answers
    // later while nobody holds the request; the quit releases it.
    IdleInhibitor *idleInhibitor() const { return m_idleInhibitor.get(); }

public slots:
    // The schedule window's KiwiSDR request: shows the KiwiSDR script window
    // in front and runs the script for `kHz`.
    void runKiwiScript(double kHz);

private:
    // Application-wide menu commands; each returns true when it carried the
    // command out. A command is bound to its item once it is built: an item
    // that nothing serves stays disabled.
    bool showAboutCommand();
    bool folderPerDayCommand();
    bool showPreferencesCommand();
    bool openSatelliteImageCommand();
    bool showLogbookCommand();
    bool showBroadcastScheduleCommand();
    bool browsePublishedScheduleCommand();
    bool showGraphicalScheduleCommand();
    bool newProgrammableScheduleCommand();
    bool openProgrammableScheduleCommand();
    bool editReceivedImageCommand(int64_t index);
    bool cascadeWindowsCommand();
    // Closes the front window, for a window that has no Close of its own, so
    // that every window closes from the keyboard (Ctrl+W).
    bool closeCommand();

    // The application's own step of the menu-enabling pass.
    void enableMenuItems();
    void addApplicationMenuCommands();
    void inhibitIdleSleep();
    void showFrontWindow();
    void closeWindowsForQuit();
    // One last try to log the entries still waiting; what is kept for the next
    // start is told.
    void keepLogbookEntriesForQuit();
    // Shows a message box, unless a quit the user did not ask for is under
    // way: nobody may be there to answer it, and the quit must end (the
    // caller has written the text to the log).
    void tellUnlessQuitUnattended(const QString &text);
    ProgrammableScheduleWindow &newProgScheduleWindow();

    const VersionData m_version = thisRelease();
    Settings m_settings;
    EngineClient m_engine;
    SystemProcessRunner m_processRunner;
    UtcClock m_utcClock = systemUtcClock();
    std::unique_ptr<ReceiveTuningTarget> m_tuningTarget;
    QPointer<ProgrammableScheduleWindow> m_programmableScheduleWindow;
    QPointer<VersionCheck> m_versionCheck;
    TooltipFilter m_tooltips{m_settings.general};
    WindowsOnScreen m_windowsOnScreen;
    BusConnections m_buses;
    std::unique_ptr<IdleInhibitor> m_idleInhibitor;
    std::unique_ptr<WindowOrder> m_windowOrder;
    std::unique_ptr<LogbookStore> m_logbook;
    std::unique_ptr<WorldMap> m_worldMap;
    QString m_versionServerAddress;
    const FileType m_textType{QStringLiteral("Text File (*.txt)"), QStringLiteral("txt")};
    // The service the latest notification went through.
    QPointer<DesktopNotifier> m_notifier;
    bool m_quitsWithLastWindow = false;
    bool m_prefsReplaceable = false; // the preferences file was read, or there was none
    bool m_quitStarted = false;
    QuitRequest m_quitRequest = QuitRequest::User;
    bool m_quitFinished = false;
    bool m_engineLeftThreadsBehind = false;
};

} // namespace rv

// The application object; valid from its creation at start-up to the end of the run.
rv::App &App();
