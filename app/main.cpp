#include "app/App.h"
#include "app/Diagnostics.h"
#include "app/QuitSignals.h"

int main(int argc, char **argv)
{
    rv::App app(argc, argv);
    rv::QuitSignals quitSignals([&app] { app.Quit(); });
    rv::runGuarded("App.Event_Open", [&app] { app.Event_Open(); });
    if (app.hasQuit())  // quitting finished before the event loop started
        return 0;
    return app.exec();
}
