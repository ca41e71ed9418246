#pragma once

#include "base/settings/SettingsTable.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace rv {

// Where the audio comes from and the engine's custom filter.
struct AudioSettings {
    QString soundInputDevice;      // the input chosen last: its row's text, a sound server's source by its name
    QString soundInputDescription; // that source's row text (its description), which names it to the user
    QString soundOutputDevice;
    double outputVolume = 0.0;
    bool customFilter = false;
    int64_t filterLength = 24;
    double filterDecay = 0.03;
    QString recordingFolder; // native path of the folder of the last recording decoded

    static constexpr auto settingsTable()
    {
        using S = AudioSettings;
        return std::tuple{
            setting<&S::soundInputDevice>({.place = 4, .stored = Stored::Text}),
            setting<&S::soundOutputDevice>({.place = 5, .stored = Stored::Text}),
            setting<&S::outputVolume>(),
            setting<&S::customFilter>({.place = 52, .stored = Stored::Flag, .firstRunDefault = true}),
            setting<&S::filterLength>({.place = 53,
                                       .stored = Stored::UInt32,
                                       .repair =
                                           [](const int64_t &length) {
                                               return length >= 1 && length <= 24 ? std::optional(length)
                                                                                  : std::nullopt;
                                           },
                                       .firstRunDefault = true}),
            // Below 0.01 (or not a number) the default; above 1.0 it is 1.0.
            setting<&S::filterDecay>({.place = 54,
                                      .stored = Stored::Real,
                                      .repair =
                                          [](const double &decay) {
                                              return decay >= 0.01 ? std::optional(std::min(decay, 1.0)) : std::nullopt;
                                          },
                                      .firstRunDefault = true}),
            setting<&S::recordingFolder>({.place = 64, .stored = Stored::Text}),
            setting<&S::soundInputDescription>({.place = 65, .stored = Stored::Text}),
        };
    }

    bool operator==(const AudioSettings &) const = default;
};

} // namespace rv
