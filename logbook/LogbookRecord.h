#pragma once

#include <QString>

#include <cstdint>

namespace rv {

// One logbook entry, or the broadcast last chosen in a schedule window on its
// way to the automatic logging (then `id` is 0: it stands for no row).
class LogbookRecord {
public:
    QString Timestamp; // start, a logbook timestamp
    QString Notes;
    QString Callsign;
    QString Country;
    QString Station;
    double Freq = 0.0;    // kHz
    int64_t id = 0;       // the row's ID
    QString TimestampEnd; // end, a logbook timestamp
};

} // namespace rv
