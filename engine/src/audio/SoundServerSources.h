// The sound server's sources through libpulse (a PulseAudio server, or
// PipeWire's Pulse server): every source, monitors of sinks among them, listed
// by its description and opened by its name, so that the program records
// from the source chosen whatever the server's default source is.
#pragma once

#include "AudioInputStream.h"

namespace audio {

class SoundServerSources : public SoundSystem {
public:
    // Empty when no server answers within this time.
    static constexpr int kListingMilliseconds = 2000;

    std::vector<SoundDevice> enumerate() override;
    std::unique_ptr<AudioInputStream> openInput(const SoundDevice &device, std::string &error) override;
    // The server lists its sources within kListingMilliseconds (on a
    // connection of its own).
    bool serverAnswers(const SoundDevice &device) override;
};

} // namespace audio
