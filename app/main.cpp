#include "app/App.h"
#include "app/Diagnostics.h"
#include "app/QuitSignals.h"

#include <QWidget>

#include <algorithm>

namespace {

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) { return window->isVisible(); });
}

} // namespace

int main(int argc, char **argv)
{
    rv::App app(argc, argv);
    rv::QuitSignals quitSignals([&app] { app.Quit(); });
    const bool opened = rv::runGuarded("App.Event_Open", [&app] { app.Event_Open(); });
    // A start-up that failed before any window showed leaves nothing to quit from.
    if (!opened && !anyWindowShown())
        app.Quit();
    if (app.hasQuit()) // quitting finished before the event loop started
        return 0;
    return app.exec();
}
