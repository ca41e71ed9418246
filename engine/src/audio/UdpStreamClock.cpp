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
// A datagram later than this after the silence that took its place is not
// recognised as late any more.
constexpr double kLateWithinSeconds = 10.0;
// How long after silence was filled a sender that was only late may still be
// catching up.
constexpr double kCatchingUpSeconds = 1.0;
} // namespace

UdpStreamClock::UdpStreamClock(double sampleRate) : rate_(sampleRate) { }

void UdpStreamClock::restart(double sampleRate)
{
    rate_ = sampleRate;
    started_ = false;
    delivered_ = 0.0;
    filled_ = 0.0;
    filledDatagrams_ = 0;
    pending_.clear();
    history_.clear();
    recentSizes_.clear();
}

void UdpStreamClock::startTimeline(double seconds)
{
    started_ = true;
    startSeconds_ = seconds;
    delivered_ = 0.0;
    filled_ = 0.0;
    filledDatagrams_ = 0;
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

bool UdpStreamClock::judging() const
{
    return history_.size() >= kMinimumHistory;
}

bool UdpStreamClock::ready(double now) const
{
    if (pending_.empty())
        return false;
    if (now >= deadline() || !judging())
        return true;
    // Datagrams still to come can only lower the minimum: below half a
    // datagram nothing is missing, whatever comes.
    if (lookAheadMinimum() - onTime() < 0.5 * double(typicalDatagram()))
        return true;
    return pending_.size() > 1 && pending_.back().seconds - pending_[1].seconds >= kLossEvidenceSeconds;
}

double UdpStreamClock::deadline() const
{
    return pending_.empty() ? std::numeric_limits<double>::infinity() : pending_.back().seconds + kLongestWaitSeconds;
}

size_t UdpStreamClock::typicalDatagram() const
{
    std::vector<size_t> sizes(recentSizes_.begin(), recentSizes_.end());
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    return std::max<size_t>(1, sizes[sizes.size() / 2]);
}

double UdpStreamClock::onTime() const
{
    return std::min_element(history_.begin(), history_.end(),
                            [](const Lateness &a, const Lateness &b) { return a.samples < b.samples; })
        ->samples;
}

// How far behind the stream's clock the datagram's last sample came, in samples.
double UdpStreamClock::latenessOf(const Datagram &d, double deliveredBefore) const
{
    return (d.seconds - startSeconds_) * rate_ - deliveredBefore - double(d.samples);
}

// The least lateness among the waiting datagrams.
double UdpStreamClock::lookAheadMinimum() const
{
    double least = std::numeric_limits<double>::max();
    double before = delivered_;
    for (const Datagram &d : pending_) {
        least = std::min(least, latenessOf(d, before));
        before += double(d.samples);
    }
    return least;
}

// Shortly after silence was filled that it can stand for.
bool UdpStreamClock::mayClaimFilledTime(const Datagram &d) const
{
    return filled_ >= 0.5 * double(d.samples) && d.seconds - filledAt_ <= kLateWithinSeconds;
}

// Ahead of the on-time datagrams by half a datagram or more, where it may
// stand for filled silence.
bool UdpStreamClock::claimsFilledTime(const Datagram &d) const
{
    return mayClaimFilledTime(d) && latenessOf(d, delivered_) <= onTime() - 0.5 * double(d.samples);
}

// How late the datagram counts for the on-time mark: as late as it came, but
// never earlier than the mark while the sender may be catching up on filled
// time.
double UdpStreamClock::markedLateness(const Datagram &d) const
{
    const double lateness = latenessOf(d, delivered_);
    const bool catchingUp = judging() && mayClaimFilledTime(d) && d.seconds - filledAt_ <= kCatchingUpSeconds;
    return catchingUp ? std::max(lateness, onTime()) : lateness;
}

void UdpStreamClock::forgetOldHistory(double seconds)
{
    while (history_.size() > kMinimumHistory && seconds - history_.front().seconds > kHistorySeconds)
        history_.pop_front();
}

UdpStreamClock::Release UdpStreamClock::release()
{
    Release result;
    if (pending_.empty())
        return result;
    const Datagram datagram = pending_.front();
    forgetOldHistory(datagram.seconds);

    if (judging()) {
        if (claimsFilledTime(datagram)) {
            filled_ = std::max(0.0, filled_ - double(datagram.samples));
            pending_.pop_front();
            result.late = true;
            if (filledDatagrams_ > 0) { // one counted lost came after all
                --filledDatagrams_;
                result.lostDatagrams = -1;
            }
            return result;
        }
        const double gap = lookAheadMinimum() - onTime();
        const double typical = double(typicalDatagram());
        if (gap > kLongestFilledGapSeconds * rate_) {
            startTimeline(datagram.seconds);
            result.resynchronised = true;
        } else if (gap >= 0.5 * typical) {
            result.lostDatagrams = std::llround(gap / typical);
            result.silenceBefore = size_t(result.lostDatagrams) * size_t(typical);
            delivered_ += double(result.silenceBefore);
            filled_ += double(result.silenceBefore);
            filledDatagrams_ += result.lostDatagrams;
            filledAt_ = datagram.seconds;
        }
    }
    history_.push_back({datagram.seconds, markedLateness(datagram)});
    delivered_ += double(datagram.samples);
    pending_.pop_front();
    return result;
}

} // namespace audio
