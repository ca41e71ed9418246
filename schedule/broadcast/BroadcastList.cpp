/*
 * Turns schedule entries into list rows for a given UTC minute. broadcastRows tests each entry
 * with isInProgress against the HHMM time and puts the broadcasts on the air first. The rest are
 * sorted by start and split into later today and the remainder.
 */
#include "schedule/broadcast/BroadcastList.h"

#include "base/Frequency.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <algorithm>

namespace rv {

QString BroadcastRow::cell(int column) const
{
    switch (column) {
    case kCallColumn:
        return callsign;
    case kFreqColumn:
        return frequency;
    case kStartColumn:
        return start;
    case kEndColumn:
        return end;
    case kStationColumn:
        return station;
    case kCountryColumn:
        return country;
    case kInProgressColumn:
        return inProgress ? QStringLiteral("Y") : QStringLiteral("N");
    case kSlantColumn:
        return slant;
    default:
        return {};
    }
}

double BroadcastRow::frequencyKHz() const
{
    return frequencyValue(frequency);
}

bool isInProgress(int64_t start, int64_t end, int64_t now)
{
    if (end >= start)
        return start <= now && now <= end;
    // For a broadcast past midnight, 2200 to 0200 is on the air at 2330 (at or after the start)
    // and at 0130 (at or before the end), but not at 1200.
    return now >= start || now <= end;
}

std::vector<BroadcastRow> broadcastRows(const std::vector<ScheduleEntry> &entries, double frequencyOffsetKHz,
                                        const QDateTime &utcNow)
{
    const int64_t now = utcHhmm(utcNow);
    const auto rowOf = [&](const ScheduleEntry &e, bool inProgress) {
        // The displayed frequency is carrier plus offset. For example, 8503.9 plus -1.9 gives
        // 8502.0 before formatting.
        return BroadcastRow{e.callsign,  frequencyText(e.carrierKHz + frequencyOffsetKHz),
                            e.startText, e.endText,
                            e.station,   e.country,
                            inProgress,  QString()};
    };

    std::vector<BroadcastRow> rows;
    rows.reserve(entries.size());
    std::vector<const ScheduleEntry *> waiting;
    for (const ScheduleEntry &e : entries) {
        if (isInProgress(e.start, e.end, now))
            rows.push_back(rowOf(e, true));
        else
            waiting.push_back(&e);
    }
    // stable_sort keeps file order among waiting entries with equal starts.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const ScheduleEntry *a, const ScheduleEntry *b) { return a->start < b->start; });
    for (const ScheduleEntry *e : waiting) {
        if (e->start > now)
            rows.push_back(rowOf(*e, false));
    }
    // No waiting entry starts exactly at now, since isInProgress counts the start minute. So the
    // two strict tests together keep every waiting entry.
    for (const ScheduleEntry *e : waiting) {
        if (e->start < now)
            rows.push_back(rowOf(*e, false));
    }
    return rows;
}

QString broadcastListTitle(const QDateTime &utcNow)
{
    return QStringLiteral("Fax Transmission Schedules ") + utcHhmmText(utcNow) + QStringLiteral(" UTC");
}

} // namespace rv
