#pragma once

#include "base/settings/SettingsTable.h"

#include <cstdint>

namespace rv {

// Help tooltips and the version check.
struct GeneralSettings {
    bool hideTooltips = false;
    // No version check at start-up. The build sets the default: distributions
    // deliver updates themselves, so their builds start with it switched off.
    bool noUpdateCheck = !RIVADUR_VERSION_CHECK_DEFAULT;
    int64_t skippedUpdateVersion = 0; // the version the user chose to skip

    static constexpr auto settingsTable()
    {
        using S = GeneralSettings;
        return std::tuple{
            setting(&S::hideTooltips, {.place = 7, .stored = Stored::Flag}),
            setting(&S::noUpdateCheck, {.place = 57, .stored = Stored::Flag}),
            setting(&S::skippedUpdateVersion, {.place = 58, .stored = Stored::UInt32}),
        };
    }

    bool operator==(const GeneralSettings &) const = default;
};

} // namespace rv
