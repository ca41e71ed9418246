#include "schedule/broadcast/BroadcastActions.h"

#include "schedule/broadcast/ScheduleValues.h"

#include <cmath>

namespace rv::BroadcastActions {

std::vector<MenuItem> menuItems(bool programmableScheduleOpen)
{
    std::vector<MenuItem> items{{QStringLiteral("Log transmission"), Item::LogTransmission}};
    if (programmableScheduleOpen)
        items.push_back({QStringLiteral("Add to programmable schedule window"), Item::AddToProgrammableSchedule});
    return items;
}

TransmissionLog transmissionLog(const BroadcastRow &row, const QDateTime &utcNow)
{
    const QString now = LogbookStore::timestampText(utcNow.toUTC());
    return {row.callsign, row.station, row.country, now, now, row.frequencyKHz(), QString()};
}

ProgrammableEntry programmableEntry(const BroadcastRow &row)
{
    return {row.callsign, row.frequency, row.start, row.station, row.country, row.slant};
}

// The difference is rounded to a millionth of a kHz, far below the displayed
// tenth, so that the leftovers of binary arithmetic (4224.200000000001) stay
// off the clipboard.
QString copiedFrequency(const BroadcastRow &row)
{
    const double copied = row.frequencyKHz() - 1.9;
    const double rounded = std::round(copied * 1e6) / 1e6;
    return plainNumberText(std::isfinite(rounded) ? rounded : copied);
}

QString publishedScheduleAddress()
{
    return QStringLiteral("https://www.weather.gov/media/marine/rfax.pdf");
}

} // namespace rv::BroadcastActions
