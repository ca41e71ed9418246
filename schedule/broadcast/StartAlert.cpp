#include "schedule/broadcast/StartAlert.h"

#include "schedule/broadcast/ScheduleValues.h"

namespace rv {

namespace {
// What tells one selected broadcast from another between ticks.
QString broadcastKey(const BroadcastRow &row)
{
    return QStringList{row.callsign, row.frequency, row.start, row.station, row.country}.join(u'\n');
}
} // namespace

AlertTick StartAlert::tick(const BroadcastRow *selected, const QDateTime &utcNow, int64_t leadSeconds)
{
    if (!selected) {
        m_last.reset();
        return {};
    }
    const int64_t seconds = secondsUntilAlert(selected->start, utcNow, leadSeconds);
    const QString key = broadcastKey(*selected);
    const bool sameWatch = m_last && m_last->broadcast == key && m_last->leadSeconds == leadSeconds;
    const bool reached = sameWatch ? m_last->secondsUntilAlert > 0 && seconds <= 0 : seconds == 0;
    m_last = Watched{key, leadSeconds, seconds};

    AlertTick result;
    result.status = statusText(seconds);
    if (reached)
        result.notification = notificationFor(*selected);
    return result;
}

int64_t StartAlert::secondsUntilAlert(const QString &startText, const QDateTime &utcNow, int64_t leadSeconds)
{
    const int64_t startSeconds = hhmmToSeconds(integerValue(startText));
    return saturatingSubtract(saturatingSubtract(startSeconds, utcSecondOfDay(utcNow)), leadSeconds);
}

AlertNotification StartAlert::notificationFor(const BroadcastRow &row)
{
    return {row.callsign + QStringLiteral(" Fax Transmission"), row.frequency + QStringLiteral(" kHz"),
            row.station + QStringLiteral(" ") + row.country + QStringLiteral(" Starts at ") + row.start +
                QStringLiteral(" UTC")};
}

QString StartAlert::statusText(int64_t secondsUntilAlert)
{
    if (secondsUntilAlert <= 0)
        return {};
    return QString::number(secondsUntilAlert) + QStringLiteral(" seconds until alert");
}

} // namespace rv
