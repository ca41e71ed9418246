#include "schedule/views/ProgScheduleTrigger.h"

#include "schedule/broadcast/ScheduleValues.h"

namespace rv {

namespace {
// The span in which an entry may fire: its due second and the five after it.
constexpr int64_t kDueSpanSeconds = 5;

int64_t timeValue(const ProgrammableEntry &entry)
{
    return integerValue(entry.time);
}
} // namespace

ProgScheduleTrigger::ProgScheduleTrigger(TuningSequence &tuning) : m_tuning(tuning) { }

std::optional<int> ProgScheduleTrigger::tick(const std::vector<ProgrammableEntry> &entries, const QDateTime &utcNow,
                                             const TuningSettings &settings, int64_t leadSeconds)
{
    if (!settings.autoSetFrequency)
        return std::nullopt;
    const QDate today = utcNow.toUTC().date();
    if (m_lastFiredDate != today)
        m_lastFiredTime = -1;

    const std::optional<int> due = dueEntry(entries, utcNow, leadSeconds);
    if (!due)
        return std::nullopt;
    const ProgrammableEntry &entry = entries[*due];
    m_lastFiredTime = timeValue(entry);
    m_lastFiredDate = today;
    m_tuning.tuneFromProgrammedEntry(TuningChoice::fromEntry(entry), settings);
    return due;
}

std::optional<int> ProgScheduleTrigger::dueEntry(const std::vector<ProgrammableEntry> &entries, const QDateTime &utcNow,
                                                 int64_t leadSeconds) const
{
    const int64_t now = utcSecondOfDay(utcNow);
    std::optional<int> chosen;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const int64_t due = dueSecond(entries[i], leadSeconds);
        if (due <= now && now <= saturatingAdd(due, kDueSpanSeconds) && m_lastFiredTime < timeValue(entries[i]))
            chosen = i;
    }
    return chosen;
}

int64_t ProgScheduleTrigger::dueSecond(const ProgrammableEntry &entry, int64_t leadSeconds)
{
    return saturatingSubtract(hhmmToSeconds(timeValue(entry)), leadSeconds);
}

QString ProgScheduleTrigger::windowTitle(const QDateTime &utcNow)
{
    return QStringLiteral("Programmable Schedule ") + utcHhmmText(utcNow) + QStringLiteral(" UTC");
}

} // namespace rv
