#pragma once

#include <QString>

#include <cstdint>

namespace rv {

// One audio device as the decoding engine reports it. A device with input
// channels is an input device; its name is its row in the input popup. A
// source of the sound server shows its description as its name and is
// stored by the name the server knows it by.
struct SoundDeviceInfo {
    int64_t id = 0;
    int64_t inputID = 0;
    int64_t outputID = 0;
    int64_t numInputChannels = 0;
    int64_t numOutputChannels = 0;
    QString name;
    int64_t variableGain = 0;
    QString sourceName; // empty for a device that is no source of the sound server

    // What the preferences keep when the device is chosen.
    QString storedName() const { return sourceName.isEmpty() ? name : sourceName; }
};

} // namespace rv
