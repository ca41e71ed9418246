// The application-wide menu commands and the application's menu-enabling
// step. Until a command is built it reports that it did nothing.
#include "app/App.h"

#include "prefs/WindowPreferences.h"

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
bool App::_FileOpenSatelliteImage_Action()
{
    return false;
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
bool App::_FileEditReceivedImage_Action(int64_t)
{
    return false;
}
bool App::_EditTileWindows_Action()
{
    return false;
}

} // namespace rv
