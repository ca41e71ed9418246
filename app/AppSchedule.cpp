// The application object's side of the schedules: the schedule window's
// accessor, the programmable schedule window's commands and what tuning from
// a schedule reaches.
#include "app/App.h"

#include "base/Dialogs.h"
#include "base/Handler.h"
#include "receive/ReceiveTuningTarget.h"
#include "receive/ReceiveWindow.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/views/ProgrammableScheduleWindow.h"

namespace rv {

// Made once on first use and kept for the run. It is handed a function that calls receiveWindow(),
// not a window, so tuning still reaches a receive window that was closed and made again.
TuningTarget &App::tuningTarget()
{
    if (!m_tuningTarget)
        m_tuningTarget =
            std::make_unique<ReceiveTuningTarget>([this]() -> ReceiveWindow & { return receiveWindow(); }, m_settings);
    return *m_tuningTarget;
}

BroadcastScheduleWindow &App::broadcastScheduleWindow()
{
    // Taken before singleWindow so that a newly made window can be told apart. Only a new window
    // gets its signals connected; connecting an existing one again would deliver each
    // notification, KiwiSDR request or offered entry twice.
    BroadcastScheduleWindow *existing = existingWindow<BroadcastScheduleWindow>();
    BroadcastScheduleWindowServices services{m_settings, logbook(), tuningTarget(), m_processRunner,
                                             ScheduleSource::program().text()};
    services.clock = m_utcClock;
    services.quitting = [this] { return isQuitting(); };
    // Asked at each call rather than fixed here. The pointer is cleared when the programmable
    // schedule window closes.
    services.programmableScheduleOpen = [this] { return !m_programmableScheduleWindow.isNull(); };
    BroadcastScheduleWindow &window = singleWindow<BroadcastScheduleWindow>(services);
    if (&window != existing) {
        connect(&window, &BroadcastScheduleWindow::notificationRequested, this, &App::sendNotification);
        connect(&window, &BroadcastScheduleWindow::kiwiSdrRequested, this, &App::runKiwiScript);
        connect(&window, &BroadcastScheduleWindow::programmableEntryOffered, this,
                [this](const ProgrammableEntry &entry) {
                    // An entry offered while no programmable schedule window is open is dropped.
                    if (m_programmableScheduleWindow)
                        m_programmableScheduleWindow->addRow(entry);
                });
    }
    return window;
}

ProgrammableScheduleWindow *App::programmableScheduleWindow() const
{
    return m_programmableScheduleWindow;
}

// The window forgets itself in its close step, whether the user closes it or
// the program quits.
ProgrammableScheduleWindow &App::newProgScheduleWindow()
{
    ProgScheduleServices services{m_settings.schedule, m_settings.windows, tuningTarget(), m_processRunner, m_textType};
    services.clock = m_utcClock;
    services.quitting = [this] { return isQuitting(); };
    auto *window = new ProgrammableScheduleWindow(WindowCreation{}, services);
    // The window deletes itself on close. The closing connection below clears the pointer, so
    // enableMenuItems shows New and Open again.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &ProgrammableScheduleWindow::closing, this, [this] { m_programmableScheduleWindow = nullptr; });
    m_programmableScheduleWindow = window;
    runGuarded(window, handler<&ProgrammableScheduleWindow::openStep>);
    return *window;
}

bool App::newProgrammableScheduleCommand()
{
    // Each call makes another window. Only the menu, which hides New and Open while one is open,
    // keeps it to one at a time.
    showInFront(newProgScheduleWindow());
    return true;
}

// The chosen file's entries are in the list before the window shows.
bool App::openProgrammableScheduleCommand()
{
    const QString path =
        dialogLayer().openFile(nullptr, QStringLiteral("Open Programmable Schedule"), QString(), QString());
    // A cancelled dialog gives an empty path: no window is made, and the command still counts as
    // carried out.
    if (path.isEmpty())
        return true;
    // The window is made and its open step run before the file's entries are read into it.
    ProgrammableScheduleWindow &window = newProgScheduleWindow();
    window.openScheduleFile(path);
    showInFront(window);
    return true;
}

} // namespace rv
