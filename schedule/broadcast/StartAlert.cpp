#include "schedule/broadcast/StartAlert.h"

#include "schedule/broadcast/ScheduleValues.h"

#include <algorithm>

namespace rv {

namespace {
constexpr int64_t kSecondsPerDay = 86400;
// How late a tick held up by a busy moment may still announce a broadcast
// whose lead is shorter.
constexpr int64_t kBusyTickSeconds = 5;

// What tells one selected broadcast from another between ticks.
QString broadcastKey(const BroadcastRow &row)
{
    return QStringList{row.callsign, row.frequency, row.start, row.station, row.country}.join(u'\n');
}

int64_t dayModulo(int64_t seconds)
{
    const int64_t rest = seconds % kSecondsPerDay;
    return rest < 0 ? rest + kSecondsPerDay : rest;
}

// Whether the alert moment (a UTC second of the day) came round after the
// previous tick and no later than `now`, and `now` is still soon enough after
// it. The first tick of a watch has no previous one: only its own second counts.
bool alertDue(std::optional<int64_t> previousTick, int64_t now, int64_t alertSecondOfDay, int64_t leadSeconds)
{
    const int64_t sinceAlert = dayModulo(now - alertSecondOfDay);
    const bool crossed = previousTick ? *previousTick < now - sinceAlert : sinceAlert == 0;
    return crossed && sinceAlert <= std::max(leadSeconds, kBusyTickSeconds);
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
    const int64_t now = utcNow.toSecsSinceEpoch();
    const int64_t alertSecondOfDay =
        dayModulo(dayModulo(hhmmToSeconds(integerValue(selected->start))) - dayModulo(leadSeconds));
    const bool reached =
        alertDue(sameWatch ? std::optional(m_last->tickTime) : std::nullopt, now, alertSecondOfDay, leadSeconds);
    m_last = Watched{key, leadSeconds, now};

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
