// The application object's side of the schedules: the schedule window's
// accessor, the programmable schedule window's commands and what tuning from
// a schedule reaches.
#include "app/App.h"

#include "base/Dialogs.h"
#include "receive/ReceiveTuningTarget.h"
#include "receive/Window1.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/broadcast/SkedWindow.h"
#include "schedule/views/WindowProgSchedule.h"

namespace rv {

TuningTarget &App::tuningTarget()
{
    if (!m_tuningTarget)
        m_tuningTarget =
            std::make_unique<ReceiveTuningTarget>([this]() -> Window1 & { return receiveWindow(); }, m_settings);
    return *m_tuningTarget;
}

SkedWindow &App::skedWindow()
{
    SkedWindow *existing = existingWindow<SkedWindow>();
    SkedWindowServices services{m_settings, logbook(), tuningTarget(), m_processRunner,
                                ScheduleSource::program().text()};
    services.clock = m_utcClock;
    services.quitting = [this] { return isQuitting(); };
    services.programmableScheduleOpen = [this] { return !m_progSkedWindow.isNull(); };
    SkedWindow &window = singleWindow<SkedWindow>(services);
    if (&window != existing) {
        connect(&window, &SkedWindow::notificationRequested, this, &App::SendNotification);
        connect(&window, &SkedWindow::kiwiSdrRequested, this, &App::runKiwiScript);
        connect(&window, &SkedWindow::programmableEntryOffered, this, [this](const ProgrammableEntry &entry) {
            if (m_progSkedWindow)
                m_progSkedWindow->AddARow(entry);
        });
    }
    return window;
}

WindowProgSchedule *App::progScheduleWindow() const
{
    return m_progSkedWindow;
}

// The window forgets itself in its close step, whether the user closes it or
// the program quits.
WindowProgSchedule &App::newProgScheduleWindow()
{
    ProgScheduleServices services{m_settings.schedule, m_settings.windows, tuningTarget(), m_processRunner, textType};
    services.clock = m_utcClock;
    services.quitting = [this] { return isQuitting(); };
    auto *window = new WindowProgSchedule(WindowCreation{}, services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &WindowProgSchedule::closing, this, [this] { m_progSkedWindow = nullptr; });
    m_progSkedWindow = window;
    window->Event_Open();
    return *window;
}

bool App::_FileNewProgrammableScheduleWindow_Action()
{
    showInFront(newProgScheduleWindow());
    return true;
}

// The chosen file's entries are in the list before the window shows.
bool App::_FileOpenProgrammableScheduleWindow_Action()
{
    const QString path =
        Dialogs().openFile(nullptr, QStringLiteral("Open Programmable Schedule"), QString(), QString());
    if (path.isEmpty())
        return true;
    WindowProgSchedule &window = newProgScheduleWindow();
    window.OpenProgSkedFile(path);
    showInFront(window);
    return true;
}

} // namespace rv
