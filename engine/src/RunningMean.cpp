/*
 * Takes a one-pole running mean off float samples, eight at a time through the weights made in the
 * constructor, then one at a time for any remainder; both paths update the same mean_, which
 * carries on across calls.
 */
#include "RunningMean.h"

#include <cmath>
#include <cstring>

#include "DotProduct.h"

namespace dvd {

RunningMean::RunningMean(float smoothing) : smoothing_(smoothing)
{
    const double keep = 1.0 - static_cast<double>(smoothing);
    for (size_t k = 0; k < kBlock; ++k) {
        // Example with a = 0.5: the second mean of a block (k = 1) is 0.25 of the mean before plus
        // 0.25 of in[0] and 0.5 of in[1].
        carried_[k] = static_cast<float>(std::pow(keep, static_cast<double>(k + 1)));
        for (size_t j = 0; j <= k; ++j)
            sampleWeights_[j * kBlock + k] = static_cast<float>(smoothing * std::pow(keep, static_cast<double>(k - j)));
    }
}

void RunningMean::remove(const float *in, size_t count, float *out)
{
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        removeBlock(in + i, out + i);
    for (; i < count; ++i) {
        mean_ += smoothing_ * (in[i] - mean_);
        out[i] = in[i] - mean_;
    }
}

inline void RunningMean::removeBlock(const float *in, float *out)
{
    using detail::load;
    using detail::Quad;
    Quad low = load(carried_.data()) * mean_, high = load(carried_.data() + 4) * mean_;
    for (size_t j = 0; j < kBlock; ++j) {
        low += load(&sampleWeights_[j * kBlock]) * in[j];
        high += load(&sampleWeights_[j * kBlock + 4]) * in[j];
    }
    const Quad lowOut = load(in) - low, highOut = load(in + 4) - high;
    std::memcpy(out, &lowOut, sizeof lowOut);
    std::memcpy(out + 4, &highOut, sizeof highOut);
    // Lane 3 of high is the block's eighth mean (k = 7), which the next block or sample goes on
    // from.
    mean_ = high[3];
}

} // namespace dvd
