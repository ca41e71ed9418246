/*
 * Builds the broadcast list's context menu and what its items make from a row. The logbook entry
 * uses the given time, converted to UTC, as both start and end, takes the row's numeric frequency
 * and leaves the notes empty. The programmable entry copies the row's call sign, frequency, start,
 * station, country and slant text.
 */
#include "schedule/broadcast/BroadcastActions.h"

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

QString publishedScheduleAddress()
{
    return QStringLiteral("https://www.weather.gov/media/marine/rfax.pdf");
}

} // namespace rv::BroadcastActions
