// Plug-in point for satellite (APT) pictures, fax type 2. When one is
// installed, the fax decoder hands it the audio instead of the radiofax
// demodulator; it returns raw line bytes at the raw rate, which the decoder
// writes and paints like radiofax lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvd {

class SatelliteLineDecoder {
public:
    virtual ~SatelliteLineDecoder() = default;

    // Called before the first audio and whenever the sample rate changes.
    virtual void reset(double sampleRate) = 0;

    // audio: count samples scaled to -1..1. Appends raw bytes to raw.
    virtual void process(const float *audio, size_t count, std::vector<uint8_t> &raw) = 0;

    // The recording ended: appends the raw bytes of the lines it left.
    virtual void finish(std::vector<uint8_t> &raw) = 0;
};

} // namespace dvd
