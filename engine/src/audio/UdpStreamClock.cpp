#include "UdpStreamClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace audio {

namespace {
constexpr double kHistorySeconds = 1.0;
constexpr size_t kMinimumHistory = 3;
constexpr size_t kSizesKept = 16;
constexpr double kLongestFilledGapSeconds = 10.0;
} // namespace

UdpStreamClock::UdpStreamClock(double sampleRate) : rate_(sampleRate) { }

void UdpStreamClock::restart(double sampleRate)
{
    rate_ = sampleRate;
    started_ = false;
    delivered_ = 0.0;
    pending_.clear();
    history_.clear();
    recentSizes_.clear();
}

void UdpStreamClock::startTimeline(double seconds)
{
    started_ = true;
    startSeconds_ = seconds;
    delivered_ = 0.0;
    history_.clear();
}

void UdpStreamClock::arrival(double seconds, size_t samples)
{
    if (!started_)
        startTimeline(seconds);
    pending_.push_back({seconds, samples});
    recentSizes_.push_back(samples);
    if (recentSizes_.size() > kSizesKept)
        recentSizes_.pop_front();
}

bool UdpStreamClock::ready(double now) const
{
    return !pending_.empty() && now - pending_.front().seconds >= kLookAheadSeconds;
}

size_t UdpStreamClock::typicalDatagram() const
{
    std::vector<size_t> sizes(recentSizes_.begin(), recentSizes_.end());
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    return std::max<size_t>(1, sizes[sizes.size() / 2]);
}

double UdpStreamClock::latenessOf(const Datagram &d, double deliveredBefore) const
{
    return (d.seconds - startSeconds_) * rate_ - deliveredBefore;
}

// The least lateness among the waiting datagrams within the look-ahead of the oldest.
double UdpStreamClock::lookAheadMinimum() const
{
    double least = std::numeric_limits<double>::max();
    double before = delivered_;
    for (const Datagram &d : pending_) {
        if (d.seconds - pending_.front().seconds > kLookAheadSeconds)
            break;
        least = std::min(least, latenessOf(d, before));
        before += double(d.samples);
    }
    return least;
}

UdpStreamClock::Release UdpStreamClock::release()
{
    Release result;
    if (pending_.empty())
        return result;
    const Datagram datagram = pending_.front();
    while (history_.size() > kMinimumHistory && datagram.seconds - history_.front().seconds > kHistorySeconds)
        history_.pop_front();

    if (history_.size() >= kMinimumHistory) {
        const double onTime =
            std::min_element(history_.begin(), history_.end(), [](const Lateness &a, const Lateness &b) {
                return a.samples < b.samples;
            })->samples;
        const double gap = lookAheadMinimum() - onTime;
        const double typical = double(typicalDatagram());
        if (gap > kLongestFilledGapSeconds * rate_) {
            startTimeline(datagram.seconds);
            result.resynchronised = true;
        } else if (gap >= 0.5 * typical) {
            result.lostDatagrams = std::llround(gap / typical);
            result.silenceBefore = size_t(result.lostDatagrams) * size_t(typical);
            delivered_ += double(result.silenceBefore);
        }
    }
    history_.push_back({datagram.seconds, latenessOf(datagram, delivered_)});
    delivered_ += double(datagram.samples);
    pending_.pop_front();
    return result;
}

} // namespace audio
