#pragma once

#include <QString>

#include <cstdint>

namespace rv {

// One logbook entry, or the broadcast last chosen in a schedule window on its
// way to the automatic logging (then `id` is 0: it stands for no row).
class LogbookRecord {
public:
    QString timestamp; // start, a logbook timestamp
    QString notes;
    QString callsign;
    QString country;
    QString station;
    double frequencyKHz = 0.0; // kHz
    int64_t id = 0;            // the row's ID
    QString timestampEnd;      // end, a logbook timestamp
};

} // namespace rv
