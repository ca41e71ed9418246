// Plug-in point for satellite (APT) pictures, fax type 2. When one is
// installed, the fax decoder hands it the audio instead of the radiofax
// demodulator; it returns whole lines of 1810 columns, which the decoder
// lays out as raw line bytes at the raw rate, a line a row of the picture,
// and paints like radiofax lines.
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

    // audio: count samples scaled to -1..1. Appends each line decoded (1810 bytes).
    virtual void process(const float *audio, size_t count, std::vector<uint8_t> &lines) = 0;

    // The recording ended: appends the lines it left.
    virtual void finish(std::vector<uint8_t> &lines) = 0;
};

} // namespace dvd
