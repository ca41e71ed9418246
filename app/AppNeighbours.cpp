// Entry points through which start-up and quit reach the preferences file,
// the version check and the windows. An empty body stands in
// until its part of the program exists; that part replaces the body.
#include "app/App.h"

#include "receive/Window1.h"

namespace rv {

void App::ReadPrefs() {}

void App::WritePrefs() {}

void App::CheckForTheLatestVersion() {}

void App::ShowReceiveWindow()
{
    ::Window1().show();
}

void App::ShowSecondaryWindow(int) {}

} // namespace rv
