#pragma once

#include "base/settings/SettingsTable.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>

namespace rv {

// The broadcast schedule, the programmable schedule and tuning from them.
struct ScheduleSettings {
    int64_t alertLeadSeconds = 60;    // lead time of the start alert
    double frequencyOffsetKHz = -1.9; // kHz added to schedule frequencies
    QString tuningCommand;            // the tuning command text
    QStringList broadcastSkews;       // call sign, TAB, frequency, TAB, slant
    bool autoTune = false;            // choosing a broadcast tunes; the programmable schedule fires
    bool logFromSchedule = false;     // a saved fax is logged for the broadcast chosen last
    bool graphicalScheduleLoggedOnly = false;
    int64_t programmableLeadSeconds = 0; // the programmable schedule fires this early

    // The alert may come up to a day before or after the start; a negative
    // time is kept as such (the record keeps it as Int32, in the same bytes).
    static std::optional<int64_t> alertRule(const int64_t &seconds)
    {
        constexpr int64_t kDay = 24 * 60 * 60;
        return seconds >= -kDay && seconds <= kDay ? std::optional(seconds) : std::nullopt;
    }

    // A skew entry is three texts joined by TABs (call sign, frequency,
    // slant); anything else is damage and is dropped.
    static std::optional<QStringList> skewsRule(const QStringList &entries)
    {
        QStringList kept;
        for (const QString &entry : entries)
            if (entry.count(QLatin1Char('\t')) == 2)
                kept.append(entry);
        return kept;
    }

    static constexpr auto settingsTable()
    {
        using S = ScheduleSettings;
        return std::tuple{
            setting<&S::alertLeadSeconds>(
                {.place = 36, .stored = Stored::Int32, .repair = alertRule, .firstRunDefault = true}),
            setting<&S::frequencyOffsetKHz>(
                {.place = 38,
                 .stored = Stored::Real,
                 .repair = [](const double &kHz) { return std::isfinite(kHz) ? std::optional(kHz) : std::nullopt; },
                 .firstRunDefault = true}),
            setting<&S::tuningCommand>({.place = 41, .stored = Stored::Text}),
            setting<&S::broadcastSkews>({.place = 45, .stored = Stored::TextList, .repair = skewsRule}),
            setting<&S::autoTune>({.place = 60, .stored = Stored::Flag}),
            setting<&S::logFromSchedule>({.place = 61, .stored = Stored::Flag}),
            setting<&S::graphicalScheduleLoggedOnly>({.place = 62, .stored = Stored::Flag}),
            setting<&S::programmableLeadSeconds>(),
        };
    }

    // The early start never outlives a run: every reading of the file ends it.
    static void afterReading(ScheduleSettings &schedule) { schedule.programmableLeadSeconds = 0; }

    bool operator==(const ScheduleSettings &) const = default;
};

} // namespace rv
