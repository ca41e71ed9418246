#include "AdaptiveChannel.h"

#include <algorithm>
#include <cmath>

#include <liquid/liquid.h>

#include "DotProduct.h"

namespace dvd {

namespace {
constexpr float kStopbandDb = 60.0f;

std::vector<float> design(double hz, double rate)
{
    std::vector<float> h(AdaptiveChannel::kTaps);
    liquid_firdes_kaiser(static_cast<unsigned>(h.size()), static_cast<float>(std::min(0.49, hz / rate)), kStopbandDb,
                         0.0f, h.data());
    float sum = 0.0f;
    for (float c : h)
        sum += c;
    for (float &c : h)
        c /= sum;
    return h;
}
} // namespace

AdaptiveChannel::AdaptiveChannel(double rate, double fullHz)
    : rate_(rate), fullHz_(fullHz), bandwidthHz_(fullHz), taps_(paddedTapCount(kTaps), 0.0f),
      re_(2 * kTaps + kDotLanes, 0.0f), im_(2 * kTaps + kDotLanes, 0.0f)
{
}

void AdaptiveChannel::setBandwidth(double hz)
{
    hz = std::min(hz, fullHz_);
    if (hz == bandwidthHz_)
        return;
    bandwidthHz_ = hz;
    passThrough_ = hz >= fullHz_;
    if (passThrough_)
        return;
    std::vector<float> h = design(hz, rate_);
    std::copy(h.begin(), h.end(), taps_.begin());
}

void AdaptiveChannel::setCentre(double hz)
{
    double w = 2.0 * M_PI * hz / rate_;
    centreStep_ = std::polar(1.0, w);
    centred_ = hz != 0.0;
    delayTurn_ = std::polar(1.0, -w * static_cast<double>(kDelay));
}

inline std::complex<float> AdaptiveChannel::push(std::complex<float> z, std::complex<float> &delayed)
{
    // Each sample is stored twice, kTaps apart, so that the window of the
    // latest kTaps samples is always contiguous; stored moved down by the
    // centre, which the narrowing low-pass then sits on.
    if (centred_) {
        centre_ *= centreStep_;
        if (++sinceRenormalised_ == 1024) {
            centre_ /= std::abs(centre_);
            sinceRenormalised_ = 0;
        }
    }
    std::complex<float> down = centred_ ? z * std::complex<float>(std::conj(centre_)) : z;
    newest_ = (newest_ + 1) % kTaps;
    re_[newest_] = re_[newest_ + kTaps] = down.real();
    im_[newest_] = im_[newest_ + kTaps] = down.imag();
    size_t oldest = newest_ + 1; // window [oldest, oldest + kTaps)
    // Moved back up as of the sample kDelay ago.
    size_t middle = oldest + kDelay;
    delayed = {re_[middle], im_[middle]};
    std::complex<float> filtered = delayed;
    if (!passThrough_)
        filtered = {dot(re_.data() + oldest, taps_.data(), taps_.size()),
                    dot(im_.data() + oldest, taps_.data(), taps_.size())};
    if (!centred_)
        return filtered;
    auto up = std::complex<float>(centre_ * delayTurn_);
    delayed *= up;
    return filtered * up;
}

void AdaptiveChannel::process(const std::complex<float> *in, size_t count, std::complex<float> *narrow,
                              std::complex<float> *whole)
{
    for (size_t i = 0; i < count; ++i)
        narrow[i] = push(in[i], whole[i]);
}

} // namespace dvd
