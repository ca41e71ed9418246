#include "UdpStreamClock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace audio {

namespace {
constexpr double kHistorySeconds = 1.0;
constexpr size_t kMinimumHistory = 3;
constexpr size_t kSizesKept = 16;
constexpr double kLongestFilledGapSeconds = 10.0;
} // namespace

UdpStreamClock::UdpStreamClock(double sampleRate) : rate_(sampleRate) {}

void UdpStreamClock::restart(double sampleRate)
{
    rate_ = sampleRate;
    started_ = false;
    delivered_ = 0.0;
    history_.clear();
    recentSizes_.clear();
}

size_t UdpStreamClock::typicalDatagram() const
{
    std::vector<size_t> sizes(recentSizes_.begin(), recentSizes_.end());
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    return sizes[sizes.size() / 2];
}

UdpStreamClock::Arrival UdpStreamClock::arrival(double seconds, size_t samples)
{
    Arrival result;
    if (!started_) {
        started_ = true;
        startSeconds_ = seconds;
        delivered_ = 0.0;
    }
    double lateness = (seconds - startSeconds_) * rate_ - delivered_;
    while (history_.size() > kMinimumHistory && seconds - history_.front().seconds > kHistorySeconds)
        history_.pop_front();

    if (history_.size() >= kMinimumHistory) {
        const auto [low, high] = std::minmax_element(history_.begin(), history_.end(),
            [](const Lateness &a, const Lateness &b) { return a.samples < b.samples; });
        const double spread = high->samples - low->samples;
        const double gap = lateness - low->samples;
        const double typical = double(typicalDatagram());
        if (gap > kLongestFilledGapSeconds * rate_) {
            restart(rate_);
            started_ = true;
            startSeconds_ = seconds;
            lateness = 0.0;
            result.resynchronised = true;
        } else if (gap - spread >= 0.5 * typical) {
            result.lostDatagrams = std::llround((gap - 0.5 * spread) / typical);
            result.silenceBefore = size_t(result.lostDatagrams) * size_t(typical);
            delivered_ += double(result.silenceBefore);
            lateness -= double(result.silenceBefore);
        }
    }
    history_.push_back({seconds, lateness});
    recentSizes_.push_back(samples);
    if (recentSizes_.size() > kSizesKept)
        recentSizes_.pop_front();
    delivered_ += double(samples);
    return result;
}

} // namespace audio
