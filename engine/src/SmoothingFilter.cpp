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
    // The window is a few samples long at the demodulator's rate: the last
    // inputs and these, one after the other, and a short sum for each.
    const size_t length = taps_.size();
    if (length == 1 || count == 0)
        return; // one tap weighs 1
    const size_t before = length - 1;
    window_.resize(before + count);
    std::copy(history_.end() - static_cast<std::ptrdiff_t>(before), history_.end(), window_.begin());
    std::copy(samples, samples + count, window_.begin() + static_cast<std::ptrdiff_t>(before));
    std::copy(window_.end() - static_cast<std::ptrdiff_t>(before), window_.end(),
              history_.end() - static_cast<std::ptrdiff_t>(before));
    // Tap by tap over the block, in the same order of sums as sample by sample.
    const float *window = window_.data() + before;
    for (size_t n = 0; n < count; ++n)
        samples[n] = taps_[0] * window[n];
    for (size_t k = 1; k < length; ++k) {
        const float tap = taps_[k];
        const float *older = window - k;
        for (size_t n = 0; n < count; ++n)
            samples[n] += tap * older[n];
    }
}

} // namespace dvd
