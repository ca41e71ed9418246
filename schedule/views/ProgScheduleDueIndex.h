#pragma once

#include "schedule/broadcast/ProgrammableEntry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

// The entries of a programmable schedule by the second of the UTC day at
// which each falls due (its time less the early-start lead), so that a tick
// looks only at the entries due around it, however many the list holds.
class ProgScheduleDueIndex {
public:
    ProgScheduleDueIndex() = default;
    ProgScheduleDueIndex(const std::vector<ProgrammableEntry> &entries, int64_t leadSeconds);

    // The first second of the UTC day at which `entry` falls due.
    static int64_t dueSecond(const ProgrammableEntry &entry, int64_t leadSeconds);
    // The entry's time, HHMM: the numeric value of its Time field, cut to a whole number.
    static int64_t timeOf(const ProgrammableEntry &entry);

    int64_t leadSeconds() const { return m_leadSeconds; }
    // The last entry in list order whose due span holds the UTC second of the
    // day `second` and whose time (HHMM) is later than `afterTime`.
    std::optional<int> dueAt(int64_t second, int64_t afterTime) const;

private:
    struct Due {
        int64_t second; // the due second
        int64_t time;   // the entry's time, HHMM
        int index;      // in the list
        bool operator<(const Due &other) const { return second < other.second; }
    };
    std::vector<Due> m_bySecond; // ascending
    int64_t m_leadSeconds = 0;
};

} // namespace rv
