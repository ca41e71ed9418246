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
    int64_t prefsAlertSeconds = 60;    // lead time of the start alert
    double prefsSkedFreqOffset = -1.9; // kHz added to schedule frequencies
    QString prefsTuningScriptPath;     // the tuning command text
    QStringList prefsSkedSkews;        // call sign, TAB, frequency, TAB, slant
    bool prefsAutoSetFreq = false;     // choosing a broadcast tunes; the programmable schedule fires
    bool prefsAutoLogFromSked = false; // a saved fax is logged for the broadcast chosen last
    bool prefsJustLoggedGraphicalSked = false;
    int64_t prefsProSkedLeadSeconds = 0; // the programmable schedule fires this early

    static constexpr auto settingsTable()
    {
        using S = ScheduleSettings;
        return std::tuple{
            // Signed, so that a lead after the start (a negative one) comes back as typed.
            Setting{.member = &S::prefsAlertSeconds, .place = 36, .stored = Stored::Int32, .firstRunDefault = true},
            Setting{.member = &S::prefsSkedFreqOffset,
                    .place = 38,
                    .stored = Stored::Real,
                    .repair = [](const double &kHz) { return std::isfinite(kHz) ? std::optional(kHz) : std::nullopt; },
                    .firstRunDefault = true},
            Setting{.member = &S::prefsTuningScriptPath, .place = 41, .stored = Stored::Text},
            Setting{.member = &S::prefsSkedSkews, .place = 45, .stored = Stored::TextList},
            Setting{.member = &S::prefsAutoSetFreq, .place = 60, .stored = Stored::Flag},
            Setting{.member = &S::prefsAutoLogFromSked, .place = 61, .stored = Stored::Flag},
            Setting{.member = &S::prefsJustLoggedGraphicalSked, .place = 62, .stored = Stored::Flag},
            Setting{.member = &S::prefsProSkedLeadSeconds},
        };
    }

    // The early start never outlives a run: every reading of the file ends it.
    static void afterReading(ScheduleSettings &schedule) { schedule.prefsProSkedLeadSeconds = 0; }

    bool operator==(const ScheduleSettings &) const = default;
};

} // namespace rv
