// The sound system through PortAudio: device listing and blocking capture.
#pragma once

#include "AudioInputStream.h"

namespace audio {

class PortAudioSystem : public SoundSystem {
public:
    PortAudioSystem() = default;
    ~PortAudioSystem() override;

    std::vector<SoundDevice> enumerate() override;
    std::unique_ptr<AudioInputStream> openInput(const SoundDevice &device, std::string &error) override;

private:
    void restart();

    bool initialised_ = false;
};

} // namespace audio
