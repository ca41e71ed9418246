#include "app/App.h"
#include "app/ProgramOptions.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/ThisRelease.h"
#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "base/Log.h"
#include "base/ThreadsAtExit.h"
#include "prefs/PreferencesFile.h"
#include "reception/SoundDeviceListing.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A start that found a running copy which did not answer.
constexpr int kRunningAlreadyStatus = 1;
// A start that reached no window system.
constexpr int kNoDisplayStatus = 1;
// How long the end waits for a listing of the sound devices under way.
constexpr int kListingEndMs = 3000;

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

// Ends a start that found a copy running with the same settings, which did not
// answer: it may hang. A message box as well, since a start from the desktop
// has no terminal.
int tellRunningAlready(const QString &settingsFolder)
{
    const QString text =
        QStringLiteral("Korvane ZO Rivadur Evu is already running with the settings in %1, but it does not answer. "
                       "Switch to its window, or end it if it has stopped responding, then start the program again.")
            .arg(QDir::toNativeSeparators(settingsFolder));
    qCWarning(rv::lcApp).noquote() << text;
    rv::dialogLayer().message(nullptr, text);
    return kRunningAlreadyStatus;
}

// The start that brought the copy running with these settings forward says so
// on its terminal, if it has one.
void tellBroughtForward(const QString &settingsFolder)
{
    const QString text = QStringLiteral("Korvane ZO Rivadur Evu is already running with the settings in %1; its "
                                        "window was brought to the front.\n")
                             .arg(QDir::toNativeSeparators(settingsFolder));
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

// Qt ends a start that reaches no window system (no display, or one that does
// not answer) with lines of its own and an abort. While the application
// object is made, what Qt says is held back: a start that fails there says so
// in one plain line (after Qt's lines with --verbose) and ends with status 1;
// one that succeeds lets Qt's lines follow as they came.
class WindowSystemStart {
public:
    explicit WindowSystemStart(bool verbose)
    {
        s_verbose = verbose;
        s_previous = qInstallMessageHandler(&hold);
    }
    ~WindowSystemStart()
    {
        qInstallMessageHandler(s_previous);
        for (const Held &line : std::exchange(s_held, {}))
            s_previous(line.type, QMessageLogContext(nullptr, 0, nullptr, line.category.constData()), line.text);
    }
    WindowSystemStart(const WindowSystemStart &) = delete;
    WindowSystemStart &operator=(const WindowSystemStart &) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtFatalMsg) {
            s_held.push_back({type, QByteArray(context.category ? context.category : "default"), text});
            return;
        }
        if (s_verbose) {
            for (const Held &line : s_held)
                std::fprintf(stderr, "%s\n", qPrintable(line.text));
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
        std::fputs("rivadur: no display to show its windows on: start it in a desktop session (X11 or Wayland)\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline bool s_verbose = false;
    static inline std::vector<Held> s_held;
};

// Runs the program as the one copy with its settings folder: start-up, the
// event loop and the quit. The lock and the socket of that copy are let go
// when it returns.
int runAsTheOneCopy(rv::App &app)
{
    const QString settingsFolder = QFileInfo(rv::preferencesFilePath()).absolutePath();
    rv::SingleInstance instance(settingsFolder, [&app] { return app.bringToFront(); });
    switch (instance.claim()) {
    case rv::SingleInstance::Claim::HandedOver:
        tellBroughtForward(settingsFolder);
        return 0;
    case rv::SingleInstance::Claim::NoAnswer:
        return tellRunningAlready(settingsFolder);
    case rv::SingleInstance::Claim::Run:
        break;
    }
    rv::QuitSignals quitSignals([&app] { app.quitProgram(rv::QuitRequest::Signal); });
    const bool opened = rv::runGuarded("App.openStep", [&app] { app.openStep(); });
    // A start-up that failed before any window showed leaves nothing to quit from.
    if (!opened && !anyWindowShown())
        app.quitProgram();
    return app.hasQuit() ? 0 : app.exec(); // quitting may have finished before the event loop started
}

} // namespace

int main(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    const rv::ProgramOptions options =
        rv::ProgramOptions::parse(rv::ProgramOptions::arguments(argc, argv), rv::thisRelease().shortVersion);
    if (options.action != rv::ProgramOptions::Action::Run)
        return answer(options);
    rv::applyLoggingRules(options.verbose);
    rv::QuitSignals::catchSignals();
    rv::QuitSignals::endHangingQuits();

    std::unique_ptr<rv::App> made;
    {
        const WindowSystemStart windowSystem(options.verbose);
        made = std::make_unique<rv::App>(argc, argv);
    }
    rv::App &app = *made;
    const int status = runAsTheOneCopy(app);
    // A quit whose engine shutdown left a thread behind in a sound system that
    // does not answer, or whose listing of the sound devices has not ended,
    // ends here: what the program keeps is written, and the exit-time
    // teardown would pull the engine and the sound system's plug-ins away
    // under that thread.
    if (app.engineLeftThreadsBehind() || !rv::SoundDeviceListing::letListingsEnd(kListingEndMs)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
