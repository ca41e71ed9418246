// Entry points through which start-up and quit reach the preferences file,
// the version check and the windows. An empty body stands in
// until its part of the program exists; that part replaces the body.
#include "app/App.h"

#include "app/DesktopNotifier.h"
#include "app/MainMenuBar.h"
#include "app/SyslogWindow.h"
#include "app/VersionCheck.h"
#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "base/Log.h"
#include "base/WindowHelpers.h"
#include "logbook/LogbookWindow.h"
#include "prefs/PreferencesFile.h"
#include "prefs/PreferencesWindow.h"
#include "receive/ReceiveWindow.h"
#include "receivers/KiwiWindow.h"
#include "reception/ImageSaver.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/views/GraphicalScheduleWindow.h"

#include <QAction>
#include <QDir>

namespace rv {

bool App::readPreferences()
{
    using Outcome = PreferencesFile::ReadOutcome;
    const QString path = preferencesFilePath();
    const PreferencesFile file(path);
    file.removeWhatWritesLeft();
    QString why;
    const Outcome outcome = file.read(m_settings, &why);
    qCDebug(lcPrefs).noquote() << "Preferences read from" << path << "outcome" << int(outcome);
    if (outcome == Outcome::Unreadable)
        dialogLayer().message(nullptr,
                              QStringLiteral("The preferences file %1 could not be read (%2). The program runs "
                                             "with its default settings and leaves the file as it is.")
                                  .arg(QDir::toNativeSeparators(path), why));
    // Once for a settings folder: its first start.
    if (outcome == Outcome::NoFile && !tryToOpenNativePath(m_settings.saving.saveDirectory))
        dialogLayer().message(nullptr, ImageSaver::noSaveFolderYetText(ImageSaver::userDocumentsFolder()));
    if (outcome == Outcome::Whole || outcome == Outcome::Truncated) {
        if (QAction *item = MainMenuBar::instance().item(QStringLiteral("FileDatedSaveDirectory")))
            item->setChecked(m_settings.saving.folderPerDay);
    }
    return outcome != Outcome::Unreadable;
}

AtomicWriteResult App::writePreferences()
{
    const QString path = preferencesFilePath();
    const AtomicWriteResult result = PreferencesFile(path).write(m_settings);
    if (result)
        return result;
    const QString text = QStringLiteral("The preferences could not be saved to %1 (%2). The file keeps the "
                                        "settings it had before.")
                             .arg(QDir::toNativeSeparators(path), result.error);
    qCWarning(lcPrefs).noquote() << text;
    tellUnlessQuitUnattended(text);
    return result;
}

void App::tellUnlessQuitUnattended(const QString &text)
{
    if (!isQuitting() || m_quitRequest == QuitRequest::User)
        dialogLayer().message(nullptr, text);
}

// A check is never begun once a quit was asked for.
void App::startVersionCheck()
{
    if (m_quitStarted)
        return;
    m_versionCheck = new VersionCheck(
        m_settings.general, ProgramVersion{m_version.majorVersion, m_version.minorVersion, m_version.bugVersion},
        m_versionServerAddress, this);
    m_versionCheck->requestLatestVersion(VersionCheck::kProgramNumber, VersionCheck::kDefaultDownloadPage);
}

// Posted once the session bus has answered (or not): one asked for in the
// first seconds of a run waits for that, and a bus that has not answered is
// asked again first, within the answer limit.
void App::sendNotification(const QString &title, const QString &subtitle, const QString &text)
{
    m_buses.whenAnswered([this, title, subtitle, text] {
        delete m_notifier;
        m_notifier = new DesktopNotifier(m_buses.session(), this);
        m_notifier->deliverNotification(title, subtitle, text);
    });
}

void App::showReceiveWindow()
{
    receiveWindow().show();
}

ReceiveWindow &App::receiveWindow()
{
    ReceiveWindow *existing = existingWindow<ReceiveWindow>();
    ReceiveWindow &window = singleWindow<ReceiveWindow>(
        ReceiveWindowServices{m_settings, m_engine, logbook(), [this] { return isQuitting(); }});
    if (&window != existing)
        connect(&window, &ReceiveWindow::scheduleWindowRequested, this,
                [this] { showInFront(broadcastScheduleWindow()); });
    return window;
}

SyslogWindow &App::syslogWindow()
{
    return singleWindow<SyslogWindow>(m_settings.windows, m_engine, [this] { return isQuitting(); });
}

// Closing the Preferences window re-opens the receive window's link and sends
// its filter when that window is open; a receive window that is closed already
// (as when the application quits) is not opened again for it.
PreferencesWindow &App::preferencesWindow()
{
    auto onReceiveWindow = [](void (ReceiveWindow::*step)()) {
        return [step] {
            if (ReceiveWindow *window = existingWindow<ReceiveWindow>())
                (window->*step)();
        };
    };
    PreferencesCloseSteps steps;
    steps.openReceiverLink = onReceiveWindow(&ReceiveWindow::openReceiverLink);
    steps.openAudioStream = onReceiveWindow(&ReceiveWindow::openAudioStream);
    steps.writePreferences = [this] { writePreferences(); };
    steps.applyCustomFilter = onReceiveWindow(&ReceiveWindow::applyCustomFilter);
    return singleWindow<PreferencesWindow>(m_settings, steps);
}

KiwiWindow &App::kiwiWindow()
{
    return singleWindow<KiwiWindow>(m_settings.kiwi, m_processRunner);
}

void App::runKiwiScript(double kHz)
{
    runGuarded("KiwiWindow.init", [this, kHz] {
        KiwiWindow &window = kiwiWindow();
        showInFront(window);
        window.init(kHz);
    });
}

GraphicalScheduleWindow &App::graphicalScheduleWindow()
{
    return singleWindow<GraphicalScheduleWindow>(
        GraphicalScheduleServices{m_settings.schedule, m_settings.windows, logbook(), ScheduleSource::program(),
                                  m_utcClock, [this] { return isQuitting(); }});
}

void App::showSecondaryWindow(int windowNumber)
{
    switch (windowNumber) {
    case kBroadcastScheduleWindowNumber:
        showInFront(broadcastScheduleWindow());
        break;
    case kLogbookWindowNumber:
        logbookWindow().show();
        break;
    case kGraphicalScheduleWindowNumber:
        showInFront(graphicalScheduleWindow());
        break;
    default:
        break;
    }
}

} // namespace rv
