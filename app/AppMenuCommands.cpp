// The application-wide menu commands and the application's menu-enabling
// step. Until a command is built it reports that it did nothing.
#include "app/App.h"

#include "base/Dialogs.h"
#include "imaging/MapRaster.h"
#include "imaging/WindowEditImage.h"
#include "imaging/WindowSatApt.h"
#include "prefs/WindowPreferences.h"

#include <QDir>

namespace rv {

void App::Event_EnableMenuItems() { }

bool App::_EditAboutKorvaneZORivadurEvu_Action()
{
    return false;
}
bool App::_EditUpcomingTransmissions_Action()
{
    return false;
}
bool App::_FileDatedSaveDirectory_Action()
{
    return false;
}
bool App::_EditPreferences_Action()
{
    WindowPreferences &window = preferencesWindow();
    window.show();
    window.raise();
    window.activateWindow();
    return true;
}
// Each file opens in a new viewer; any number may be open.
bool App::_FileOpenSatelliteImage_Action()
{
    const QString path = Dialogs().openFile(nullptr, QStringLiteral("Open Satellite Image"), QString());
    if (path.isEmpty())
        return true;
    auto *viewer = new WindowSatApt(worldMap());
    viewer->OpenImageFile(path);
    return true;
}
bool App::_EditLoggingWindow_Action()
{
    return false;
}
bool App::_EditGraphicalScheduleWindow_Action()
{
    ShowSecondaryWindow(kGraphicalSkedWindowNumber);
    return true;
}
bool App::_EditOpenRfaxScheduleInBrowser_Action()
{
    return false;
}
bool App::_FileNewProgrammableScheduleWindow_Action()
{
    return false;
}
bool App::_FileOpenProgrammableScheduleWindow_Action()
{
    return false;
}
// Each file opens in a new editor, placed at 10, 100; any number may be open.
bool App::_FileEditReceivedImage_Action(int64_t)
{
    const QString path = Dialogs().openFile(nullptr, QStringLiteral("Open And Edit Received Image"), QString());
    if (path.isEmpty())
        return true;
    auto *editor = new WindowEditImage(m_settings.receive);
    editor->setGeometry(QRect(WindowEditImage::kOpenedAt, editor->size()));
    editor->init(path);
    return true;
}
WorldMap &App::worldMap()
{
    if (!m_worldMap)
        m_worldMap = std::make_unique<WorldMap>(
            QDir(applicationDirPath()).absoluteFilePath(QStringLiteral("../share/rivadur/stateline.txt")));
    return *m_worldMap;
}

bool App::_EditTileWindows_Action()
{
    return false;
}

} // namespace rv
