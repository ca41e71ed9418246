// The application object's side of the broadcast schedule: the schedule
// window's accessor and what tuning from a schedule reaches.
#include "app/App.h"

#include "receive/ReceiveTuningTarget.h"
#include "receive/Window1.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/broadcast/SkedWindow.h"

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
    SkedWindow &window = singleWindow<SkedWindow>(services);
    if (&window != existing) {
        connect(&window, &SkedWindow::notificationRequested, this, &App::SendNotification);
        connect(&window, &SkedWindow::kiwiSdrRequested, this, &App::runKiwiScript);
    }
    return window;
}

} // namespace rv
