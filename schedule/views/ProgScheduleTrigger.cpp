/*
 * On each tick while automatic frequency setting is on, the trigger asks the due index for the
 * entry due at the current UTC second and later than the time last fired today. It tunes to that
 * entry through TuningSequence and records its time and date. firesAfter reads that record to set
 * the next tick's threshold or to hold everything back.
 */
#include "schedule/views/ProgScheduleTrigger.h"

#include "schedule/broadcast/ScheduleValues.h"

namespace rv {

ProgScheduleTrigger::ProgScheduleTrigger(TuningSequence &tuning) : m_tuning(tuning) { }

std::optional<int> ProgScheduleTrigger::tick(const std::vector<ProgrammableEntry> &entries,
                                             const ProgScheduleDueIndex &due, const QDateTime &utcNow,
                                             const TuningSettings &settings)
{
    if (!settings.autoSetFrequency)
        return std::nullopt;
    const QDate today = utcNow.toUTC().date();
    const std::optional<int64_t> after = firesAfter(today);
    if (!after)
        return std::nullopt;
    const std::optional<int> chosen = due.dueAt(utcSecondOfDay(utcNow), *after);
    // An index beyond the list, from an index built over other entries, fires nothing.
    if (!chosen || *chosen >= static_cast<int>(entries.size()))
        return std::nullopt;
    const ProgrammableEntry &entry = entries[size_t(*chosen)];
    m_lastFiredTime = ProgScheduleDueIndex::timeOf(entry);
    m_lastFiredDate = today;
    m_tuning.tuneFromProgrammedEntry(TuningChoice::fromEntry(entry), settings);
    return chosen;
}

std::optional<int64_t> ProgScheduleTrigger::firesAfter(const QDate &today) const
{
    // -1 lets any entry fire. Record 12th and today the 10th: daysTo is 2, so the day starts
    // afresh. Record 11th and today the 10th: nothing fires.
    if (!m_lastFiredDate.isValid() || today > m_lastFiredDate || today.daysTo(m_lastFiredDate) > 1)
        return -1;
    if (today < m_lastFiredDate)
        return std::nullopt;
    return m_lastFiredTime;
}

QString ProgScheduleTrigger::windowTitle(const QDateTime &utcNow)
{
    return QStringLiteral("Programmable Schedule ") + utcHhmmText(utcNow) + QStringLiteral(" UTC");
}

} // namespace rv
