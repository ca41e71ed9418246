/*
 * Holds the KiwiSDR script's path and echo flag with their record fields; only the path is reset
 * to its default on a first start.
 */
#pragma once

#include "base/settings/SettingsTable.h"

#include <QString>

namespace rv {

// The KiwiSDR script.
struct KiwiSettings {
    QString kiwiScriptPath;
    bool kiwiScriptEcho = false;

    static constexpr auto settingsTable()
    {
        using S = KiwiSettings;
        // The path is kept as Text, so at most 255 bytes of UTF-8.
        return std::tuple{
            setting<&S::kiwiScriptPath>({.place = 39, .stored = Stored::Text, .firstRunDefault = true}),
            setting<&S::kiwiScriptEcho>({.place = 40, .stored = Stored::Flag}),
        };
    }

    bool operator==(const KiwiSettings &) const = default;
};

} // namespace rv
