#include "RawSampler.h"

#include <cmath>

namespace dvd {

namespace {
constexpr unsigned kFilterSemiLength = 4;
constexpr float kStopbandDb = 40.0f;
} // namespace

RawSampler::RawSampler(unsigned decimation) : decimation_(decimation)
{
    if (decimation_ <= 1)
        return;
    unsigned taps = 2 * decimation_ * kFilterSemiLength + 1;
    std::vector<float> h(taps);
    liquid_firdes_kaiser(taps, 0.5f / static_cast<float>(decimation_), kStopbandDb, 0.0f, h.data());
    float sum = 0.0f;
    for (float c : h)
        sum += c;
    for (float &c : h)
        c /= sum;
    lowPass_ = firfilt_rrrf_create(h.data(), taps);
    delay_ = (taps - 1) / 2;
}

RawSampler::~RawSampler()
{
    if (lowPass_)
        firfilt_rrrf_destroy(lowPass_);
}

unsigned RawSampler::decimationForLpm(int64_t lpm)
{
    switch (lpm) {
    case 120:
        return 1;
    case 60:
        return 2;
    default:
        return 0;
    }
}

void RawSampler::filter(float *luminance, size_t count)
{
    if (lowPass_)
        firfilt_rrrf_execute_block(lowPass_, luminance, static_cast<unsigned>(count), luminance);
}

void RawSampler::process(const float *luminance, size_t count, float bias, std::vector<uint8_t> &out)
{
    for (size_t i = 0; i < count; ++i) {
        if (phase_ == 0)
            out.push_back(luminanceByte(luminance[i] - bias));
        phase_ = (phase_ + 1) % decimation_;
    }
}

uint8_t luminanceByte(float luminance)
{
    float scaled = luminance * 255.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace dvd
