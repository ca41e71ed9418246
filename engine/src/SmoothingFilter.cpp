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
    : taps_(smoothingTaps(shape, rate)), history_(taps_.size(), 0.0f)
{
}

void SmoothingFilter::process(float *samples, size_t count)
{
    // The window is a few samples long at the demodulator's rate.
    const size_t length = taps_.size();
    if (length == 1)
        return; // one tap of weight 1
    for (size_t n = 0; n < count; ++n) {
        std::copy(history_.begin() + 1, history_.end(), history_.begin());
        history_.back() = samples[n];
        float sum = 0.0f;
        for (size_t k = 0; k < length; ++k)
            sum += taps_[k] * history_[length - 1 - k];
        samples[n] = sum;
    }
}

} // namespace dvd
