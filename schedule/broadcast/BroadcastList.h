#pragma once

#include "schedule/broadcast/ScheduleData.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace rv {

// The columns of the broadcast list.
enum BroadcastColumn : int {
    kCallColumn = 0,
    kFreqColumn = 1,
    kStartColumn = 2,
    kEndColumn = 3,
    kStationColumn = 4,
    kCountryColumn = 5,
    kInProgressColumn = 6, // hidden: "Y" or "N"
    kSlantColumn = 7,      // the one the user edits
    kBroadcastColumnCount = 8,
};

// One row of the broadcast list, made from one schedule entry.
struct BroadcastRow {
    QString callsign;
    QString frequency; // the displayed frequency: carrier plus the offset, one decimal
    QString start;     // as written in the schedule data
    QString end;       // as written in the schedule data
    QString station;
    QString country;
    bool inProgress = false;
    QString slant; // as typed by the user

    QString cell(int column) const;
    // The numeric value of the frequency text, the value slants are matched by.
    double frequencyKHz() const;

    bool operator==(const BroadcastRow &) const = default;
};

// Whether a broadcast from `start` to `end` (HHMM, both minutes included; an
// end before the start runs past midnight) is on the air at `now` (HHMM).
bool isInProgress(int64_t start, int64_t end, int64_t now);

// The rows of the list at the UTC time `utcNow`: the broadcasts in progress
// in file order, then those that start later this UTC day, then those of the
// rest of the schedule (the next day's), each of the last two groups in
// ascending start order, equal starts in file order. Slant cells are empty.
std::vector<BroadcastRow> broadcastRows(const std::vector<ScheduleEntry> &entries, double frequencyOffsetKHz,
                                        const QDateTime &utcNow);

// "Fax Transmission Schedules HHMM UTC".
QString broadcastListTitle(const QDateTime &utcNow);

} // namespace rv
