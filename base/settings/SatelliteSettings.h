#pragma once

#include "base/settings/SettingsTable.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace rv {

// Satellite (APT) reception.
struct SatelliteSettings {
    double startElevation = 0.0;  // degrees: automatic reception starts at this elevation
    double stopElevation = 0.0;   // and ends below this one
    bool rangeCorrection = false; // correct the line timing for the satellite's range

    // An elevation lies between the horizon's far side and the zenith.
    static std::optional<double> elevationRule(const double &degrees)
    {
        return std::isfinite(degrees) && degrees >= -90.0 && degrees <= 90.0 ? std::optional(degrees) : std::nullopt;
    }

    static constexpr auto settingsTable()
    {
        using S = SatelliteSettings;
        return std::tuple{
            setting<&S::startElevation>({.place = 49, .stored = Stored::Real, .repair = elevationRule}),
            setting<&S::stopElevation>({.place = 50, .stored = Stored::Real, .repair = elevationRule}),
            setting<&S::rangeCorrection>({.place = 51, .stored = Stored::FlagWord}),
        };
    }

    bool operator==(const SatelliteSettings &) const = default;
};

} // namespace rv
