#pragma once

#include "base/settings/SettingsTable.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace rv {

// Satellite (APT) reception.
struct SatelliteSettings {
    double prefsStartSatElevation = 0.0; // degrees: automatic reception starts at this elevation
    double prefsStopSatElevation = 0.0;  // and ends below this one
    int64_t prefsRangeCorrection = 0;    // flag: correct the line timing for the satellite's range

    static std::optional<double> finiteRule(const double &degrees)
    {
        return std::isfinite(degrees) ? std::optional(degrees) : std::nullopt;
    }

    static constexpr auto settingsTable()
    {
        using S = SatelliteSettings;
        return std::tuple{
            Setting{.member = &S::prefsStartSatElevation, .place = 49, .stored = Stored::Real, .repair = finiteRule},
            Setting{.member = &S::prefsStopSatElevation, .place = 50, .stored = Stored::Real, .repair = finiteRule},
            Setting{.member = &S::prefsRangeCorrection, .place = 51, .stored = Stored::UInt32},
        };
    }

    bool operator==(const SatelliteSettings &) const = default;
};

} // namespace rv
