#pragma once

#include "schedule/broadcast/ProgrammableEntry.h"
#include "schedule/broadcast/TuningSequence.h"
#include "schedule/views/ProgScheduleDueIndex.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

// The programmable schedule's once-a-second trigger. While automatic
// frequency setting is on, it fires the entry whose due span holds the
// current UTC second: six seconds from its time (HHMM) less the early-start
// lead. Within a UTC day entries fire in ascending order of their times, each
// at most once: once an entry has fired, no entry with the same or an earlier
// time fires again until the UTC date moves forward. A clock stepped back
// across midnight (a time correction, a resume) keeps that record: the day it
// reads has been gone through, and nothing fires until the date the record
// holds is reached again and a later entry falls due. A clock set back by
// more than a day was set anew, and the day starts afresh. Of several entries
// due at one tick the last in the list fires.
class ProgScheduleTrigger {
public:
    explicit ProgScheduleTrigger(TuningSequence &tuning);

    // One tick at `utcNow`: fires the due entry, if any, through the tuning
    // sequence (the frequency and record, the slant, the receiver, then the
    // command, whose outcome the trigger leaves alone) and returns its index.
    // `due` indexes `entries` for the early-start lead in use.
    std::optional<int> tick(const std::vector<ProgrammableEntry> &entries, const ProgScheduleDueIndex &due,
                            const QDateTime &utcNow, const TuningSettings &settings);

    // "Programmable Schedule HHMM UTC".
    static QString windowTitle(const QDateTime &utcNow);

    // The time (HHMM) of the entry fired last this UTC day, -1 for none.
    int64_t lastFiredTime() const { return m_lastFiredTime; }

private:
    // The time after which an entry may fire today, none when today was gone through already.
    std::optional<int64_t> firesAfter(const QDate &today) const;

    TuningSequence &m_tuning;
    int64_t m_lastFiredTime = -1;
    QDate m_lastFiredDate;
};

} // namespace rv
