#include "app/App.h"
#include "app/CommandLine.h"
#include "app/QuitSignals.h"
#include "base/Guarded.h"
#include "base/Log.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) { return window->isVisible(); });
}

// Answers the options that end the program before it starts: no window is
// opened and no file written.
int answer(const rv::CommandLine &commandLine)
{
    const QByteArray text = commandLine.text.toLocal8Bit();
    const bool failed = commandLine.action == rv::CommandLine::Action::Fail;
    std::fputs(text.constData(), failed ? stderr : stdout);
    return failed ? rv::CommandLine::kUsageErrorStatus : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const rv::CommandLine commandLine =
        rv::CommandLine::parse(rv::CommandLine::arguments(argc, argv), rv::thisRelease().ShortVersion);
    if (commandLine.action != rv::CommandLine::Action::Run)
        return answer(commandLine);
    if (commandLine.verbose)
        rv::enableVerboseLogging();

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
