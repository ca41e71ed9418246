#pragma once

#include "base/settings/SettingsTable.h"

#include <QColor>

namespace rv {

// The colours of the spectrum display.
struct SpectrumSettings {
    QColor spectrumMarkerColor = QColor(0, 0, 255);
    QColor spectrumTickColor = QColor(0, 0, 0);
    QColor spectrumColor = QColor(255, 0, 0);
    QColor spectrumBackgroundColor = QColor(150, 150, 150);

    static constexpr auto settingsTable()
    {
        using S = SpectrumSettings;
        return std::tuple{
            ColourSet<S, 4>{.members = {&S::spectrumMarkerColor, &S::spectrumTickColor, &S::spectrumColor,
                                        &S::spectrumBackgroundColor},
                            .firstPlace = 23,
                            .firstRunDefault = true},
        };
    }

    bool operator==(const SpectrumSettings &) const = default;
};

} // namespace rv
