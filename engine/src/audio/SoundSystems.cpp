/*
 * Merges several sound systems into one list and routes each device back to the system that listed
 * it, by the index stamped into SoundDevice::system.
 */
#include "SoundSystems.h"

namespace audio {

SoundSystems::SoundSystems(std::vector<std::unique_ptr<SoundSystem>> systems) : systems_(std::move(systems)) { }

std::vector<SoundDevice> SoundSystems::enumerate()
{
    std::vector<SoundDevice> devices;
    for (size_t system = 0; system < systems_.size(); ++system)
        for (SoundDevice &device : systems_[system]->enumerate()) {
            // The index into systems_, overwriting whatever the inner system set; openInput and
            // serverAnswers route by it and refuse an index out of range.
            device.system = int(system);
            devices.push_back(std::move(device));
        }
    return devices;
}

std::unique_ptr<AudioInputStream> SoundSystems::openInput(const SoundDevice &device, std::string &error)
{
    if (device.system < 0 || size_t(device.system) >= systems_.size()) {
        error = "device not available";
        return nullptr;
    }
    return systems_[size_t(device.system)]->openInput(device, error);
}

bool SoundSystems::serverAnswers(const SoundDevice &device)
{
    return device.system >= 0 && size_t(device.system) < systems_.size() &&
        systems_[size_t(device.system)]->serverAnswers(device);
}

} // namespace audio
