#include "app/App.h"
#include "app/ProgramOptions.h"
#include "app/QuitSignals.h"
#include "base/Guarded.h"
#include "base/Log.h"
#include "base/ThreadsAtExit.h"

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
int answer(const rv::ProgramOptions &options)
{
    const QByteArray text = options.text.toLocal8Bit();
    const bool failed = options.action == rv::ProgramOptions::Action::Fail;
    std::fputs(text.constData(), failed ? stderr : stdout);
    return failed ? rv::ProgramOptions::kUsageErrorStatus : 0;
}

} // namespace

int main(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    const rv::ProgramOptions options =
        rv::ProgramOptions::parse(rv::ProgramOptions::arguments(argc, argv), rv::thisRelease().ShortVersion);
    if (options.action != rv::ProgramOptions::Action::Run)
        return answer(options);
    rv::applyLoggingRules(options.verbose);
    rv::QuitSignals::catchSignals();

    rv::App app(argc, argv);
    rv::QuitSignals quitSignals([&app] { app.Quit(rv::QuitRequest::Signal); });
    const bool opened = rv::runGuarded("App.Event_Open", [&app] { app.Event_Open(); });
    // A start-up that failed before any window showed leaves nothing to quit from.
    if (!opened && !anyWindowShown())
        app.Quit();
    if (app.hasQuit()) // quitting finished before the event loop started
        return 0;
    return app.exec();
}
