// Entry points through which start-up and quit reach the preferences file,
// the version check and the windows. An empty body stands in
// until its part of the program exists; that part replaces the body.
#include "app/App.h"

#include "app/DesktopNotifier.h"
#include "app/MainMenuBar.h"
#include "app/VersionCheck.h"
#include "base/Log.h"
#include "prefs/PreferencesFile.h"
#include "receive/Window1.h"

#include <QAction>

namespace rv {

void App::ReadPrefs()
{
    using Outcome = PreferencesFile::ReadOutcome;
    const QString path = preferencesFilePath();
    const Outcome outcome = PreferencesFile(path).read(*this);
    qCDebug(lcPrefs).noquote() << "Preferences read from" << path << "outcome" << int(outcome);
    if (outcome != Outcome::Whole && outcome != Outcome::Truncated)
        return;
    if (QAction *item = MainMenuBar::instance().item(QStringLiteral("FileDatedSaveDirectory")))
        item->setChecked(prefsDaySavedDirectory);
}

void App::WritePrefs()
{
    PreferencesFile(preferencesFilePath()).write(*this);
}

void App::CheckForTheLatestVersion()
{
    auto *check = new VersionCheck(*this, ProgramVersion{MajorVersion, MinorVersion, BugVersion});
    check->CheckForLatestVersion(VersionCheck::kProgramNumber, VersionCheck::kDefaultDownloadPage);
}

void App::SendNotification(const QString &title, const QString &subtitle, const QString &text)
{
    delete notificationCenter;
    notificationCenter = new DesktopNotifier(QDBusConnection::sessionBus(), this);
    notificationCenter->deliverNotification(title, subtitle, text);
}

void App::ShowReceiveWindow()
{
    ::Window1().show();
}

void App::ShowSecondaryWindow(int) { }

} // namespace rv
