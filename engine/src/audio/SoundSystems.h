// Several sound systems as one: the devices of each in turn, each device
// opened by the system that listed it.
#pragma once

#include "AudioInputStream.h"

namespace audio {

class SoundSystems : public SoundSystem {
public:
    explicit SoundSystems(std::vector<std::unique_ptr<SoundSystem>> systems);

    std::vector<SoundDevice> enumerate() override;
    std::unique_ptr<AudioInputStream> openInput(const SoundDevice &device, std::string &error) override;
    bool serverAnswers(const SoundDevice &device) override;

private:
    std::vector<std::unique_ptr<SoundSystem>> systems_;
};

} // namespace audio
