#pragma once

#include "base/settings/SettingsTable.h"

#include <QColor>

namespace rv {

// The colours of the spectrum display.
struct SpectrumSettings {
    QColor prefsSpectrumMarkerColor = QColor(0, 0, 255);
    QColor prefsSpectrumTickColor = QColor(0, 0, 0);
    QColor prefsSpectrumColor = QColor(255, 0, 0);
    QColor prefsSpectrumBackgroundColor = QColor(150, 150, 150);

    static constexpr auto settingsTable()
    {
        using S = SpectrumSettings;
        return std::tuple{
            ColourSet<S, 4>{.members = {&S::prefsSpectrumMarkerColor, &S::prefsSpectrumTickColor,
                                        &S::prefsSpectrumColor, &S::prefsSpectrumBackgroundColor},
                            .firstPlace = 23,
                            .firstRunDefault = true},
        };
    }

    bool operator==(const SpectrumSettings &) const = default;
};

} // namespace rv
