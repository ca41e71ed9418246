// Turns working-rate luminance into raw line bytes at the raw rate of the
// line rate: a low-pass (at 60 lines a minute) that runs on the whole stream,
// then every decimation-th sample from the first of each picture, quantised
// to 0..255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <liquid/liquid.h>

namespace dvd {

class RawSampler {
public:
    explicit RawSampler(unsigned decimation);
    ~RawSampler();
    RawSampler(const RawSampler &) = delete;
    RawSampler &operator=(const RawSampler &) = delete;

    // Low-passes luminance in place for the raw rate (nothing to do at 120
    // lines a minute). Every sample of the stream goes through here.
    void filter(float *luminance, size_t count);
    // Working samples by which filter() delays the stream.
    size_t delay() const { return delay_; }

    // The next sample handed to process() is a picture's first raw sample.
    void beginPicture() { phase_ = 0; }

    // Appends the raw bytes for count filtered luminance samples, less bias.
    void process(const float *luminance, size_t count, float bias, std::vector<uint8_t> &out);

    unsigned decimation() const { return decimation_; }

    // Decimation giving the raw rate for lpm lines a minute, or 0 when lpm is not supported.
    static unsigned decimationForLpm(int64_t lpm);

private:
    unsigned decimation_;
    unsigned phase_ = 0;
    size_t delay_ = 0;
    firfilt_rrrf lowPass_ = nullptr; // none when every sample is kept
};

uint8_t luminanceByte(float luminance);

} // namespace dvd
