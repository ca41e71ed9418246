#include "DecimatingMixer.h"

#include <algorithm>
#include <cmath>

#include <liquid/liquid.h>

#include "DotProduct.h"
#include "EngineConstants.h"

namespace dvd {

namespace {
constexpr float kStopbandDb = 50.0f;
constexpr double kMinTransitionHz = 300.0;
// A recording's DC offset lies in the channel's transition band at the lower
// rates (1900 Hz below the centre) and would read as noise: a running mean
// this slow is taken off the audio first.
constexpr double kDcCutoffHz = 5.0;
} // namespace

unsigned DecimatingMixer::decimationFor(double inputRate)
{
    return std::max(1u, static_cast<unsigned>(inputRate / kRawRate));
}

DecimatingMixer::DecimatingMixer(double inputRate, double centreHz, double passHz)
    : inputRate_(inputRate), decimation_(decimationFor(inputRate)),
      dc_(static_cast<float>(1.0 - std::exp(-2.0 * M_PI * kDcCutoffHz / inputRate)))
{
    // What lies beyond the output rate less the pass band folds into the band.
    double outRate = outputRate();
    double stopHz = std::max(passHz + kMinTransitionHz, outRate - passHz);
    stopHz = std::min(stopHz, 0.5 * inputRate);
    double transition = std::max(stopHz - passHz, 1.0) / inputRate;
    taps_ = std::max<size_t>(3, estimate_req_filter_len(static_cast<float>(transition), kStopbandDb)) | 1u;
    padded_ = paddedTapCount(taps_);
    std::vector<float> h(taps_);
    double cutoff = std::min(0.49, 0.5 * (passHz + stopHz) / inputRate);
    liquid_firdes_kaiser(static_cast<unsigned>(taps_), static_cast<float>(cutoff), kStopbandDb, 0.0f, h.data());
    double gain = 0.0;
    for (float c : h)
        gain += c;
    tapsRe_.assign(padded_, 0.0f);
    tapsIm_.assign(padded_, 0.0f);
    double w = 2.0 * M_PI * centreHz / inputRate;
    for (size_t j = 0; j < taps_; ++j) {
        size_t k = taps_ - 1 - j; // h[k] weighs the sample k before the newest
        // y = e^{-jw n} sum_k h[k] e^{jw k} x[n-k]: a unit tone at the centre comes out as 1.
        std::complex<double> tap = std::polar(2.0 * h[k] / gain, w * static_cast<double>(k));
        tapsRe_[j] = static_cast<float>(tap.real());
        tapsIm_[j] = static_cast<float>(tap.imag());
    }
    downStep_ = std::polar(1.0, -w * decimation_);
    history_.assign(taps_ - 1, 0.0f);
    nextOutput_ = taps_ - 1;
}

std::pair<int64_t, int64_t> DecimatingMixer::outputsTaking(int64_t begin, int64_t end) const
{
    // Output i takes the audio from i * decimation back over the taps.
    const auto step = static_cast<int64_t>(decimation_);
    const int64_t first = (begin + step - 1) / step;
    const int64_t last = (end - 1 + static_cast<int64_t>(taps_) - 1) / step;
    return {first, std::max(first, last + 1)};
}

void DecimatingMixer::process(const float *audio, size_t count, std::vector<std::complex<float>> &out)
{
    // The audio less its running mean, with room for the padded dot
    // products to read past the newest sample.
    const size_t available = history_.size() + count;
    history_.resize(available + kDotLanes, 0.0f);
    dc_.remove(audio, count, history_.data() + (available - count));
    size_t first = out.size();
    if (nextOutput_ < available)
        out.resize(first + (available - 1 - nextOutput_) / decimation_ + 1);
    std::complex<float> *next = out.data() + first;
    while (nextOutput_ < available) {
        const float *window = history_.data() + nextOutput_ + 1 - taps_;
        float re = 0.0f, im = 0.0f;
        dot2(window, tapsRe_.data(), tapsIm_.data(), padded_, re, im);
        *next++ = std::complex<float>(re, im) * std::complex<float>(down_);
        nextOutput_ += decimation_;
        down_ *= downStep_;
        if (++sinceRenormalised_ == 1024) {
            down_ /= std::abs(down_);
            sinceRenormalised_ = 0;
        }
    }
    history_.resize(available);
    // Keep the window before the next output.
    size_t keepFrom = nextOutput_ + 1 - taps_;
    if (keepFrom > 0 && keepFrom >= history_.size() / 2) {
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
        nextOutput_ -= keepFrom;
    }
}

} // namespace dvd
