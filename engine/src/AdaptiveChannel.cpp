#include "AdaptiveChannel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include <liquid/liquid.h>

#include "DotProduct.h"

namespace dvd {

namespace {
constexpr float kStopbandDb = 60.0f;
constexpr double kDesignStepHz = 5.0;

std::vector<float> designFor(double hz, double rate)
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

// The design for a bandwidth step at a rate. The noise moves the bandwidth a
// little every few tens of milliseconds, and a channel is made anew for each
// recording: each design is made once in the process and shared. The designs
// are never destroyed: a caller that exits during a decode destroys what was
// made after the engine before the engine's own exit step stops its threads.
const std::vector<float> &sharedDesign(int step, double rate)
{
    struct Designs {
        std::mutex mutex;
        std::map<std::pair<double, int>, std::vector<float>> byRateAndStep;
    };
    static Designs *const designs = new Designs;
    std::lock_guard lock(designs->mutex);
    auto [design, isNew] = designs->byRateAndStep.try_emplace({rate, step});
    if (isNew)
        design->second = designFor(step * kDesignStepHz, rate);
    return design->second; // never changed again, nor moved by later designs
}
} // namespace

AdaptiveChannel::AdaptiveChannel(double rate, double fullHz)
    : rate_(rate), fullHz_(fullHz), bandwidthHz_(fullHz), taps_(paddedTapCount(kTaps), 0.0f), plain_(2 * kTaps, 0.0f),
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
    if (passThrough_) {
        mixed_ = false; // moved down again from the plain ring when narrowing resumes
        return;
    }
    const std::vector<float> &design = sharedDesign(static_cast<int>(std::lround(hz / kDesignStepHz)), rate_);
    std::copy(design.begin(), design.end(), taps_.begin());
}

void AdaptiveChannel::setCentre(double hz)
{
    centreRadians_ = 2.0 * M_PI * hz / rate_;
    centreStep_ = std::polar(1.0, centreRadians_);
    centred_ = hz != 0.0;
    delayTurn_ = std::polar(1.0, -centreRadians_ * static_cast<double>(kDelay));
    mixed_ = false;
}

void AdaptiveChannel::mixRing()
{
    // Slot newest_ holds sample taken_ - 1, the slot before it the one before.
    const auto newestIndex = static_cast<double>(taken_ - 1);
    centre_ = std::polar(1.0, centreRadians_ * newestIndex);
    sinceRenormalised_ = 0;
    for (size_t back = 0; back < kTaps; ++back) {
        size_t slot = (newest_ + kTaps - back) % kTaps;
        std::complex<float> down = plain_[slot] *
            std::complex<float>(std::polar(1.0, -centreRadians_ * (newestIndex - static_cast<double>(back))));
        re_[slot] = re_[slot + kTaps] = down.real();
        im_[slot] = im_[slot + kTaps] = down.imag();
    }
    mixed_ = true;
}

inline std::complex<float> AdaptiveChannel::store(std::complex<float> z)
{
    newest_ = newest_ + 1 == kTaps ? 0 : newest_ + 1;
    plain_[newest_] = plain_[newest_ + kTaps] = z;
    ++taken_;
    return plain_[newest_ + 1 + kDelay]; // the window is [newest_ + 1, newest_ + kTaps]
}

inline std::complex<float> AdaptiveChannel::narrowed(std::complex<float> z)
{
    if (centred_) {
        centre_ *= centreStep_;
        if (++sinceRenormalised_ == 1024) {
            centre_ /= std::abs(centre_);
            sinceRenormalised_ = 0;
        }
    }
    std::complex<float> down = centred_ ? z * std::complex<float>(std::conj(centre_)) : z;
    re_[newest_] = re_[newest_ + kTaps] = down.real();
    im_[newest_] = im_[newest_ + kTaps] = down.imag();
    size_t oldest = newest_ + 1;
    std::complex<float> filtered = {dot(re_.data() + oldest, taps_.data(), taps_.size()),
                                    dot(im_.data() + oldest, taps_.data(), taps_.size())};
    // Moved back up as of the sample kDelay ago.
    return centred_ ? filtered * std::complex<float>(centre_ * delayTurn_) : filtered;
}

void AdaptiveChannel::delayLine(const std::complex<float> *in, size_t count, std::complex<float> *narrow,
                                std::complex<float> *whole)
{
    // The ring's samples, oldest first, then these; each comes out kDelay later.
    line_.resize(kTaps + count);
    std::copy_n(plain_.begin() + static_cast<std::ptrdiff_t>(newest_ + 1), kTaps, line_.begin());
    std::copy_n(in, count, line_.begin() + kTaps);
    const std::complex<float> *delayed = line_.data() + kTaps - kDelay;
    std::copy_n(delayed, count, narrow);
    std::copy_n(delayed, count, whole);
    // The latest kTaps samples are the ring's again, the newest in its last slot.
    std::copy_n(line_.end() - kTaps, kTaps, plain_.begin());
    std::copy_n(line_.end() - kTaps, kTaps, plain_.begin() + kTaps);
    newest_ = kTaps - 1;
    taken_ += static_cast<int64_t>(count);
}

void AdaptiveChannel::process(const std::complex<float> *in, size_t count, std::complex<float> *narrow,
                              std::complex<float> *whole)
{
    if (passThrough_) {
        delayLine(in, count, narrow, whole);
        return;
    }
    if (!mixed_)
        mixRing();
    for (size_t i = 0; i < count; ++i) {
        whole[i] = store(in[i]);
        narrow[i] = narrowed(in[i]);
    }
}

} // namespace dvd
