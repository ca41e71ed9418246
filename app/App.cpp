#include "app/App.h"

#include "app/IdleInhibitor.h"
#include "app/MainMenuBar.h"
#include "app/VersionCheck.h"
#include "app/WindowOrder.h"
#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "base/Log.h"
#include "base/WindowHelpers.h"
#include "imaging/MapRaster.h"
#include "receive/ReceiveTuningTarget.h"
#include "receive/ReceiveWindow.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

namespace rv {

namespace {

// The names of the running processes, as the kernel reports them.
QStringList runningProcessNames()
{
    QStringList names;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        entry.toLongLong(&isProcess);
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (isProcess && comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace

bool isCompanionRunning(const QString &companionFileName, const QStringList &processNames)
{
    const QString prefix = companionFileName.left(7);
    for (const QString &name : processNames)
        if (name.left(7).compare(prefix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("rivadur"));
    // The desktop entry that the desktop matches the windows to, and its icon
    // for the windows (found once the icon theme holds it, as an install does).
    setDesktopFileName(QStringLiteral("org.rivadur.rivadur"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.rivadur.rivadur")));
    setApplicationVersion(m_version.shortVersion);
    m_versionServerAddress = VersionCheck::kDefaultServerAddress;
    // Quitting is ours: it runs the quit sequence once, whichever way it starts.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::lastWindowClosed, this, [this] {
        if (m_quitsWithLastWindow)
            quitProgram();
    });
    // Qt's own quit: the session is ending.
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { quitProgram(QuitRequest::SessionEnd); });
    // Every window opens within a screen, whatever frame it was made or stored with.
    installEventFilter(&m_windowsOnScreen);
    MainMenuBar::instance();
    m_windowOrder = std::make_unique<WindowOrder>();
    addApplicationMenuCommands();
}

// A version check that has not deleted itself goes before the application
// object's own teardown: its network request must not outlive the event loop
// and the thread pools it runs on.
App::~App()
{
    delete m_versionCheck;
}

void App::addApplicationMenuCommands()
{
    MenuCommands &commands = MenuCommands::instance();
    auto bind = [this, &commands](const char *name, bool (App::*command)()) {
        commands.add(MenuCommands::kApplication, QString::fromLatin1(name),
                     [this, command](int64_t) { return (this->*command)(); });
    };
    bind("EditAboutKorvaneZORivadurEvu", &App::showAboutCommand);
    bind("FileDatedSaveDirectory", &App::folderPerDayCommand);
    bind("EditPreferences", &App::showPreferencesCommand);
    bind("FileOpenSatelliteImage", &App::openSatelliteImageCommand);
    bind("EditLoggingWindow", &App::showLogbookCommand);
    bind("EditUpcomingTransmissions", &App::showBroadcastScheduleCommand);
    bind("EditOpenRfaxScheduleInBrowser", &App::browsePublishedScheduleCommand);
    bind("EditGraphicalScheduleWindow", &App::showGraphicalScheduleCommand);
    bind("FileNewProgrammableScheduleWindow", &App::newProgrammableScheduleCommand);
    bind("FileOpenProgrammableScheduleWindow", &App::openProgrammableScheduleCommand);
    commands.add(MenuCommands::kApplication, QStringLiteral("FileEditReceivedImage"),
                 [this](int64_t index) { return editReceivedImageCommand(index); });
    bind("EditTileWindows", &App::cascadeWindowsCommand);
    bind("FileClose", &App::closeCommand);
    commands.add(MenuCommands::kApplication, QStringLiteral("FileQuit"), [this](int64_t) {
        quitProgram();
        return true;
    });
    commands.setEnablingStep(MenuCommands::kApplication, [this] { enableMenuItems(); });
}

// Start-up runs to its end without waiting for anyone: its messages show
// from the event loop, after the windows.
void App::openStep()
{
    MessagesAfterThisStep messagesAfterwards;
    m_prefsReplaceable = readPreferences();
    installEventFilter(&m_tooltips);
    m_quitsWithLastWindow = true;
    m_buses.whenAnswered([this] { inhibitIdleSleep(); });
    connect(&m_buses, &BusConnections::answeredAgain, this, [this] {
        if (!m_idleInhibitor || !m_idleInhibitor->isHeld())
            inhibitIdleSleep();
    });
    openLogbookStore();
    showReceiveWindow();
    qCDebug(lcApp) << "The receive window shows";
    for (int number : {kBroadcastScheduleWindowNumber, kLogbookWindowNumber, kGraphicalScheduleWindowNumber})
        if (m_settings.windows.windowWasOpen[number])
            showSecondaryWindow(number);
    if (!m_settings.general.noUpdateCheck)
        startVersionCheck();
}

// Asked of the buses that answer now; a bus that answers later asks again
// unless someone holds the request by then.
void App::inhibitIdleSleep()
{
    if (!m_quitStarted)
        m_idleInhibitor =
            std::make_unique<IdleInhibitor>(m_buses.session(), m_buses.system(), QStringLiteral("Sync running"));
}

// What the program keeps is written before the engine is asked to stop: a
// sound system that holds the engine up must cost nothing of it.
bool App::closeStep()
{
    // Settings that were never read from an existing file must not overwrite it.
    if (m_prefsReplaceable)
        writePreferences();
    runGuarded("App.keepLogbookEntriesForQuit", [this] { keepLogbookEntriesForQuit(); });
    runGuarded("QuitFaxStuff", [this] { m_engineLeftThreadsBehind = m_engine.shutDown() == 1; });
    if (m_engineLeftThreadsBehind)
        qCWarning(lcApp) << "The sound system did not let the engine stop; the program ends without waiting for it";
    return false;
}

void App::quitProgram(QuitRequest from)
{
    if (m_quitStarted)
        return;
    m_quitStarted = true;
    m_quitRequest = from;
    if (m_versionCheck)
        m_versionCheck->abort();
    closeWindowsForQuit();
    runGuarded("App.closeStep", [this] { closeStep(); });
    if (m_idleInhibitor)
        m_idleInhibitor->release();
    m_quitFinished = true;
    QCoreApplication::exit(0);
}

// The other start is answered at once; the window (made again if it was
// closed) shows from the event loop, and any message of its opening after it.
bool App::bringToFront()
{
    if (m_quitStarted)
        return false;
    QTimer::singleShot(0, this, [this] { runGuarded("App.showFrontWindow", [this] { showFrontWindow(); }); });
    return true;
}

void App::showFrontWindow()
{
    if (m_quitStarted)
        return;
    MessagesAfterThisStep messagesAfterwards;
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = &receiveWindow();
    showInFront(*front);
    qCDebug(lcApp).noquote() << QStringLiteral("Another start brought %1 \"%2\" to the front")
                                    .arg(QString::fromLatin1(front->metaObject()->className()), front->windowTitle());
}

// Each window's close step runs before the preferences are written, so the
// fields it keeps in App reach the file.
void App::closeWindowsForQuit()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QPointer<QWidget> alive(window);
        if (alive && alive->isVisible())
            alive->close();
    }
}

void App::launchSdrUnoCompanion()
{
    const QString &path = m_settings.links.sdrUnoCompanionPath;
    if (path.size() < 5)
        return;
    const std::optional<QFileInfo> companion = tryToOpenNativePath(path);
    if (!companion || !companion->exists())
        return;
    if (isCompanionRunning(companion->fileName(), runningProcessNames()))
        return;
    if (companion->isFile() && companion->isExecutable())
        QProcess::startDetached(companion->absoluteFilePath(), {});
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(companion->absoluteFilePath()));
}

} // namespace rv

rv::App &App()
{
    auto *app = qobject_cast<rv::App *>(QCoreApplication::instance());
    if (!app)
        throw std::logic_error("the application object does not exist");
    return *app;
}
