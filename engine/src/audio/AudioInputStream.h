// What the sound capture needs of a sound system: listing the devices and
// reading blocks from an open input. PortAudio provides it in the engine;
// tests provide their own.
#pragma once

#include "SoundDeviceList.h"

#include <memory>
#include <string>
#include <vector>

namespace audio {

class AudioInputStream {
public:
    enum class Read { Ok, Overrun, Failed };

    virtual ~AudioInputStream() = default;
    virtual double sampleRate() const = 0;
    virtual int channels() const = 0;
    // Blocks until `frames` interleaved frames are read. Overrun: samples were
    // lost before this block (the block itself is good). Failed: the device
    // is gone; `error` says why.
    virtual Read read(float *interleaved, size_t frames, std::string &error) = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Lists the devices afresh; no input may be open.
    virtual std::vector<SoundDevice> enumerate() = 0;
    // Opens the device for capture at its preferred rate; null with `error` set on failure.
    virtual std::unique_ptr<AudioInputStream> openInput(const SoundDevice &device, std::string &error) = 0;
    // Whether the sound server behind the device answers now, asked within a
    // few seconds and beside the inputs open (one of them may be stuck inside
    // the sound library); false where there is no server to ask, or it does
    // not answer in time.
    virtual bool serverAnswers(const SoundDevice &) { return false; }
};

} // namespace audio
