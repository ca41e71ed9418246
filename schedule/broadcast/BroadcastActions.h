#pragma once

#include "logbook/LogbookStore.h"
#include "schedule/broadcast/BroadcastList.h"
#include "schedule/broadcast/ProgrammableEntry.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace rv {

// The broadcast list's context menu: what it offers on a row and what its
// items do with that row (the row under the mouse, not the selected one).
namespace BroadcastActions {

enum class Item { LogTransmission = 1, AddToProgrammableSchedule = 2 };

struct MenuItem {
    QString text;
    Item item;
};

// "Log transmission" always; "Add to programmable schedule window" while a
// programmable schedule window is open.
std::vector<MenuItem> menuItems(bool programmableScheduleOpen);

// The logbook entry of "Log transmission": the broadcast as received at
// `utcNow`, start and end alike, at its displayed frequency, with no notes.
struct TransmissionLog {
    QString callsign;
    QString station;
    QString country;
    QString timestamp;
    QString timestampEnd;
    double freqKHz = 0.0;
    QString notes;
};
TransmissionLog transmissionLog(const BroadcastRow &row, const QDateTime &utcNow);

// Adds the transmission to a logbook (the logbook store or anything with its
// addLogEntry).
template <class Logbook> void logTransmission(Logbook &logbook, const BroadcastRow &row, const QDateTime &utcNow)
{
    const TransmissionLog log = transmissionLog(row, utcNow);
    logbook.addLogEntry(log.callsign, log.station, log.country, log.timestamp, log.timestampEnd, log.freqKHz,
                        log.notes);
}

// The programmable schedule entry of "Add to programmable schedule window":
// the displayed frequency, the start as written and the slant as typed.
ProgrammableEntry programmableEntry(const BroadcastRow &row);

// The published radiofax broadcast schedule that the "Rfax" buttons open.
QString publishedScheduleAddress();

} // namespace BroadcastActions

} // namespace rv
