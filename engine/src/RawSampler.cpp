#include "RawSampler.h"

#include <cmath>

namespace dvd {

namespace {
constexpr unsigned kFilterSemiLength = 4;
constexpr float kStopbandDb = 40.0f;
} // namespace

RawSampler::RawSampler(unsigned decimation) : decimation_(decimation)
{
    if (decimation_ > 1) {
        decimator_ = firdecim_rrrf_create_kaiser(decimation, kFilterSemiLength, kStopbandDb);
        firdecim_rrrf_set_scale(decimator_, 1.0f / static_cast<float>(decimation));
    }
    pending_.reserve(decimation);
}

RawSampler::~RawSampler()
{
    if (decimator_)
        firdecim_rrrf_destroy(decimator_);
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

void RawSampler::process(const float *luminance, size_t count, float bias, std::vector<uint8_t> &out)
{
    if (!decimator_) {
        for (size_t i = 0; i < count; ++i)
            out.push_back(luminanceByte(luminance[i] - bias));
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        pending_.push_back(luminance[i] - bias);
        if (pending_.size() < decimation_)
            continue;
        float value = 0.0f;
        firdecim_rrrf_execute(decimator_, pending_.data(), &value);
        out.push_back(luminanceByte(value));
        pending_.clear();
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
