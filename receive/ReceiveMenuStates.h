#pragma once

#include "base/settings/ReceiveSettings.h"

#include <QString>

#include <vector>

namespace rv {

// What the receive window's step of the menu-enabling pass sets: the check
// marks of the four switch commands, which follow the stored flags, and of
// View Saved Images, and the enabled state of the audio-file, saved-image
// browsing and device-listing commands, which follow the window's state. No
// other item is touched.
struct ReceiveMenuStates {
    struct ItemState {
        QString item;
        bool on = false;
    };

    // What the window is doing.
    struct Activity {
        bool decodingAudioFile = false;   // a recorded file is being read or decoded
        bool listingSoundDevices = false; // a listing of the sound devices is under way
        bool viewingSwitchedOn = false;   // View Saved Images is on...
        qsizetype savedImageCount = 0;    // ...with this many found
    };

    std::vector<ItemState> checkMarks;
    std::vector<ItemState> enabled;

    static ReceiveMenuStates from(const ReceiveSettings &settings, const Activity &activity);
};

} // namespace rv
