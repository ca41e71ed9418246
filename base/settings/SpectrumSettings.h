#pragma once

#include "base/settings/SettingsTable.h"

#include <QColor>

namespace rv {

// The colours of the spectrum display.
struct SpectrumSettings {
    QColor markerColor = QColor(0, 0, 255);         // the lines at 1500 and 2300 Hz
    QColor tickColor = QColor(0, 0, 0);             // the scale's ticks
    QColor barColor = QColor(255, 0, 0);            // the spectrum's bars (its average: their complement)
    QColor backgroundColor = QColor(150, 150, 150); // behind it all

    static constexpr auto settingsTable()
    {
        using S = SpectrumSettings;
        return std::tuple{
            ColourSet<S, 4>{.members = {&S::markerColor, &S::tickColor, &S::barColor, &S::backgroundColor},
                            .firstPlace = 23,
                            .firstRunDefault = true},
        };
    }

    bool operator==(const SpectrumSettings &) const = default;
};

} // namespace rv
