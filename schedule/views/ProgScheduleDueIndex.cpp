#include "schedule/views/ProgScheduleDueIndex.h"

#include "schedule/broadcast/ScheduleValues.h"

#include <algorithm>

namespace rv {

namespace {
// The span in which an entry may fire: its due second and the five after it.
constexpr int64_t kDueSpanSeconds = 5;
} // namespace

ProgScheduleDueIndex::ProgScheduleDueIndex(const std::vector<ProgrammableEntry> &entries, int64_t leadSeconds)
    : m_leadSeconds(leadSeconds)
{
    m_bySecond.reserve(entries.size());
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        m_bySecond.push_back({dueSecond(entries[i], leadSeconds), timeOf(entries[i]), i});
    std::stable_sort(m_bySecond.begin(), m_bySecond.end());
}

// The entries whose span of six seconds holds `second` fell due at most five
// seconds before it.
std::optional<int> ProgScheduleDueIndex::dueAt(int64_t second, int64_t afterTime) const
{
    const auto first =
        std::lower_bound(m_bySecond.begin(), m_bySecond.end(), Due{saturatingSubtract(second, kDueSpanSeconds), 0, 0});
    const auto end = std::upper_bound(first, m_bySecond.end(), Due{second, 0, 0});
    std::optional<int> chosen;
    for (auto due = first; due != end; ++due) {
        if (afterTime < due->time && (!chosen || *chosen < due->index))
            chosen = due->index;
    }
    return chosen;
}

int64_t ProgScheduleDueIndex::dueSecond(const ProgrammableEntry &entry, int64_t leadSeconds)
{
    return saturatingSubtract(hhmmToSeconds(timeOf(entry)), leadSeconds);
}

int64_t ProgScheduleDueIndex::timeOf(const ProgrammableEntry &entry)
{
    return integerValue(entry.time);
}

} // namespace rv
