#include "SmoothingFilter.h"

#include <algorithm>
#include <cmath>

namespace dvd {

bool SmoothingShape::isValid() const
{
    return length >= kMinLength && length <= kMaxLength && std::isfinite(decay) && decay >= kMinDecay &&
        decay <= kMaxDecay;
}

std::vector<float> smoothingTaps(const SmoothingShape &shape, double rate)
{
    double referenceStep = SmoothingShape::kReferenceRate / rate; // 48 kHz samples per working sample
    auto count = static_cast<size_t>(std::max(1.0, std::round(shape.length / referenceStep)));
    std::vector<float> taps(count);
    double sum = 0.0;
    for (size_t k = 0; k < count; ++k) {
        double weight = std::exp(-shape.decay * static_cast<double>(k) * referenceStep);
        taps[k] = static_cast<float>(weight);
        sum += weight;
    }
    for (float &tap : taps)
        tap = static_cast<float>(tap / sum);
    return taps;
}

SmoothingFilter::SmoothingFilter(const SmoothingShape &shape, double rate)
{
    std::vector<float> taps = smoothingTaps(shape, rate);
    tapCount_ = taps.size();
    filter_ = firfilt_rrrf_create(taps.data(), static_cast<unsigned>(taps.size()));
}

SmoothingFilter::~SmoothingFilter()
{
    firfilt_rrrf_destroy(filter_);
}

void SmoothingFilter::process(float *samples, size_t count)
{
    firfilt_rrrf_execute_block(filter_, samples, static_cast<unsigned>(count), samples);
}

} // namespace dvd
