// Turns working-rate luminance into raw line bytes: low-pass and decimate by
// an integer factor (1 at 120 lines a minute, 2 at 60) and quantise to 0..255.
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

    // Appends the raw bytes for count luminance samples, less bias.
    void process(const float *luminance, size_t count, float bias, std::vector<uint8_t> &out);

    unsigned decimation() const { return decimation_; }

    // Decimation giving the raw rate for lpm lines a minute, or 0 when lpm is not supported.
    static unsigned decimationForLpm(int64_t lpm);

private:
    unsigned decimation_;
    firdecim_rrrf decimator_ = nullptr; // none when every sample is kept
    std::vector<float> pending_;
};

uint8_t luminanceByte(float luminance);

} // namespace dvd
