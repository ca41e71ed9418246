// The application-wide menu commands and the application's menu-enabling step.
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "app/VersionCheck.h"
#include "app/WindowOrder.h"
#include "base/Browser.h"
#include "base/Dialogs.h"
#include "base/ShippedData.h"
#include "imaging/ImageEditorWindow.h"
#include "imaging/MapRaster.h"
#include "imaging/SatelliteViewerWindow.h"
#include "logbook/LogbookWindow.h"
#include "prefs/PreferencesWindow.h"
#include "schedule/broadcast/BroadcastActions.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"

#include <QAction>
#include <QDir>
#include <QPointer>

namespace rv {

void App::showInFront(QWidget &window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// One programmable schedule window at a time: while it is open, the commands
// that make one are not in the File menu.
void App::enableMenuItems()
{
    for (const char *name : {"FileNewProgrammableScheduleWindow", "FileOpenProgrammableScheduleWindow"})
        if (QAction *item = MainMenuBar::instance().item(QString::fromLatin1(name)))
            item->setVisible(programmableScheduleWindow() == nullptr);
}

// "OK" ends the box; "Visit Website" opens the product's page, the download
// page the version check offers.
bool App::showAboutCommand()
{
    DialogQuestion about;
    about.message = m_version.longVersion; // "Korvane ZO Rivadur Evu " and the release text
    about.buttons = {QStringLiteral("OK"), QStringLiteral("Visit Website")};
    about.icon = DialogQuestion::Icon::Information;
    if (dialogLayer().ask(nullptr, about) == 1)
        openInBrowser(QUrl(VersionCheck::kDefaultDownloadPage));
    return true;
}

// The item's check mark shows the setting; saving puts each image into a
// sub-folder of the day while it is set.
bool App::folderPerDayCommand()
{
    bool &dated = m_settings.saving.folderPerDay;
    dated = !dated;
    if (QAction *item = MainMenuBar::instance().item(QStringLiteral("FileDatedSaveDirectory")))
        item->setChecked(dated);
    return true;
}

bool App::showPreferencesCommand()
{
    showInFront(preferencesWindow());
    return true;
}

// Each file opens in a new viewer; any number may be open.
bool App::openSatelliteImageCommand()
{
    const QString path = dialogLayer().openFile(nullptr, QStringLiteral("Open Satellite Image"), QString(), QString());
    if (path.isEmpty())
        return true;
    auto *viewer = new SatelliteViewerWindow(worldMap());
    viewer->openImageFile(path);
    return true;
}

bool App::showLogbookCommand()
{
    showInFront(logbookWindow());
    return true;
}

bool App::showBroadcastScheduleCommand()
{
    showInFront(broadcastScheduleWindow());
    return true;
}

bool App::browsePublishedScheduleCommand()
{
    openInBrowser(QUrl(BroadcastActions::publishedScheduleAddress()));
    return true;
}

bool App::showGraphicalScheduleCommand()
{
    showSecondaryWindow(kGraphicalScheduleWindowNumber);
    return true;
}

// Each file opens in a new editor, placed at 10, 100; any number may be open.
bool App::editReceivedImageCommand(int64_t)
{
    const QString path =
        dialogLayer().openFile(nullptr, QStringLiteral("Open And Edit Received Image"), QString(), QString());
    if (path.isEmpty())
        return true;
    auto *editor = new ImageEditorWindow(m_settings.receive);
    editor->setGeometry(QRect(ImageEditorWindow::kOpenedAt, editor->size()));
    editor->init(path);
    return true;
}

WorldMap &App::worldMap()
{
    if (!m_worldMap)
        m_worldMap = std::make_unique<WorldMap>(shippedDataFile(QStringLiteral("stateline.txt")));
    return *m_worldMap;
}

bool App::closeCommand()
{
    if (QWidget *front = MainMenuBar::instance().frontmostWindow())
        front->close();
    return true;
}

// Cascades the open windows, front to back, from (400, 400) towards the top
// left, each given the focus in turn; their sizes stay.
bool App::cascadeWindowsCommand()
{
    const QList<QWidget *> windows = m_windowOrder->frontToBack();
    for (int position = 0; position < windows.size(); ++position) {
        QPointer<QWidget> window = windows[position];
        if (!window)
            continue;
        const int edge = tiledEdge(position);
        window->setGeometry(edge, edge, window->width(), window->height());
        showInFront(*window);
    }
    return true;
}

} // namespace rv
