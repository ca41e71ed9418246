#pragma once

#include "base/settings/SettingsTable.h"

#include <QString>

namespace rv {

// The KiwiSDR script.
struct KiwiSettings {
    QString prefsKiwiScriptPath;
    bool prefsKiwiSdrScriptEcho = false;

    static constexpr auto settingsTable()
    {
        using S = KiwiSettings;
        return std::tuple{
            setting(&S::prefsKiwiScriptPath, {.place = 39, .stored = Stored::Text, .firstRunDefault = true}),
            setting(&S::prefsKiwiSdrScriptEcho, {.place = 40, .stored = Stored::Flag}),
        };
    }

    bool operator==(const KiwiSettings &) const = default;
};

} // namespace rv
