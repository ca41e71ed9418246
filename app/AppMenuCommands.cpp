// The application-wide menu commands and the application's menu-enabling step.
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "app/VersionCheck.h"
#include "app/WindowOrder.h"
#include "base/Browser.h"
#include "base/Dialogs.h"
#include "logbook/WindowLoggings.h"
#include "prefs/WindowPreferences.h"

#include <QAction>
#include <QPointer>

namespace rv {

namespace {

// Shows a window and brings it to the front with the focus.
void bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void App::Event_EnableMenuItems() { }

// "OK" ends the box; "Visit Website" opens the product's page, the download
// page the version check offers.
bool App::_EditAboutKorvaneZORivadurEvu_Action()
{
    DialogQuestion about;
    about.message = LongVersion; // "Korvane ZO Rivadur Evu " and the release text
    about.buttons = {QStringLiteral("OK"), QStringLiteral("Visit Website")};
    about.icon = DialogQuestion::Icon::Information;
    if (Dialogs().ask(nullptr, about) == 1)
        openInBrowser(QUrl(VersionCheck::kDefaultDownloadPage));
    return true;
}

// The item's check mark shows the setting; saving puts each image into a
// sub-folder of the day while it is set.
bool App::_FileDatedSaveDirectory_Action()
{
    bool &dated = m_settings.saving.prefsDaySavedDirectory;
    dated = !dated;
    if (QAction *item = MainMenuBar::instance().item(QStringLiteral("FileDatedSaveDirectory")))
        item->setChecked(dated);
    return true;
}

bool App::_EditPreferences_Action()
{
    bringToFront(preferencesWindow());
    return true;
}

bool App::_EditLoggingWindow_Action()
{
    bringToFront(loggingWindow());
    return true;
}

// Cascades the open windows, front to back, from (400, 400) towards the top
// left, each given the focus in turn; their sizes stay.
bool App::_EditTileWindows_Action()
{
    const QList<QWidget *> windows = m_windowOrder->frontToBack();
    for (int position = 0; position < windows.size(); ++position) {
        QPointer<QWidget> window = windows[position];
        if (!window)
            continue;
        const int edge = tiledEdge(position);
        window->setGeometry(edge, edge, window->width(), window->height());
        bringToFront(*window);
    }
    return true;
}

} // namespace rv
