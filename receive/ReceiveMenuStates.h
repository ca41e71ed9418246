#pragma once

#include "base/settings/ReceiveSettings.h"

#include <QString>

#include <vector>

namespace rv {

// What the receive window's step of the menu-enabling pass sets: the check
// marks of the four switch commands, which follow the stored flags, and of
// View Saved Images, and the enabled state of the audio-file and saved-image
// browsing commands, which follow the window's state. No other item is touched.
struct ReceiveMenuStates {
    struct ItemState {
        QString item;
        bool on = false;
    };

    std::vector<ItemState> checkMarks;
    std::vector<ItemState> enabled;

    // `decodingAudioFile`: a recorded file is being read or decoded;
    // `viewingSwitchedOn`: View Saved Images is on, with `savedImageCount` found.
    static ReceiveMenuStates from(const ReceiveSettings &settings, bool decodingAudioFile, bool viewingSwitchedOn,
                                  qsizetype savedImageCount);
};

} // namespace rv
