#pragma once

#include "base/settings/SettingsTable.h"

#include <cstdint>

namespace rv {

// Whether a new user's program checks for a newer version at start-up: the
// build decides (distributions deliver updates themselves and switch it off).
bool versionCheckByDefault();

// Help tooltips and the version check.
struct GeneralSettings {
    bool hideTooltips = false;
    bool noUpdateCheck = !versionCheckByDefault(); // no version check at start-up
    int64_t skippedUpdateVersion = 0;              // the version the user chose to skip

    static constexpr auto settingsTable()
    {
        using S = GeneralSettings;
        return std::tuple{
            setting<&S::hideTooltips>({.place = 7, .stored = Stored::Flag}),
            setting<&S::noUpdateCheck>({.place = 57, .stored = Stored::Flag}),
            setting<&S::skippedUpdateVersion>({.place = 58, .stored = Stored::UInt32}),
        };
    }

    bool operator==(const GeneralSettings &) const = default;
};

} // namespace rv
