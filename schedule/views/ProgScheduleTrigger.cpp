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
    if (m_lastFiredDate != today)
        m_lastFiredTime = -1;

    const std::optional<int> chosen = due.dueAt(utcSecondOfDay(utcNow), m_lastFiredTime);
    if (!chosen || *chosen >= static_cast<int>(entries.size()))
        return std::nullopt;
    const ProgrammableEntry &entry = entries[size_t(*chosen)];
    m_lastFiredTime = ProgScheduleDueIndex::timeOf(entry);
    m_lastFiredDate = today;
    m_tuning.tuneFromProgrammedEntry(TuningChoice::fromEntry(entry), settings);
    return chosen;
}

QString ProgScheduleTrigger::windowTitle(const QDateTime &utcNow)
{
    return QStringLiteral("Programmable Schedule ") + utcHhmmText(utcNow) + QStringLiteral(" UTC");
}

} // namespace rv
