// The engine's list of sound devices: devices that can record first, then the
// others, each group in the sound system's order; names are made stable from
// run to run (no card numbers) and unique. The list stays as built until the
// next listing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace audio {

struct SoundDevice {
    std::string name;
    int inputChannels = 0;
    int outputChannels = 0;
    double defaultSampleRate = 0.0;
    int backendIndex = -1;    // the sound system's own device number
    int system = 0;           // which of the engine's sound systems listed it
    std::string sourceName{}; // the sound server's name of a source; empty for other devices
};

class SoundDeviceList {
public:
    static constexpr size_t kBlockBytes = 1024;
    static constexpr size_t kSourceNameOffset = 32;

    SoundDeviceList() = default;
    explicit SoundDeviceList(const std::vector<SoundDevice> &enumerated);

    size_t size() const { return devices_.size(); }
    size_t inputCount() const { return inputCount_; }
    const SoundDevice *device(size_t index) const;
    // The row-th device that can record (rows count input devices only).
    const SoundDevice *input(size_t row) const;
    std::optional<size_t> inputRow(const std::string &name) const;

    // Writes the device's numbers into the first 24 bytes of `info` (native
    // 32-bit words: id, input channels, output channels, input row, output
    // row, variable gain), from byte 32 of `info` the NUL-ended name the sound
    // server knows a source by (empty for other devices), and its NUL-ended
    // name into `name`; nothing else of either block is touched. False, with
    // both untouched, for a bad index.
    bool fillInfo(size_t index, void *info, void *name) const;

private:
    std::vector<SoundDevice> devices_;
    size_t inputCount_ = 0;
};

// The device name as the list shows it: without a trailing "(hw:N,M)" card
// address, cut to fit a name block on a character boundary.
std::string stableDeviceName(const std::string &systemName);

} // namespace audio
