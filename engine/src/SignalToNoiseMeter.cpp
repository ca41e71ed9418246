#include "SignalToNoiseMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dvd {

namespace {
constexpr double kLowest = 1e-3;
constexpr double kHighest = 1e6;
// From this ratio up the envelope's spread is read robustly as well, and
// where that reads far cleaner than the moments, the moments saw no noise
// but the brief dips a clean signal shows at its own phase jumps (encoders
// that restart the carrier's phase at each picture element).
constexpr double kRobustFrom = 10.0;
constexpr double kRobustAbove = 4.0;
// The median absolute deviation of a Gaussian, in standard deviations.
constexpr double kMadPerSigma = 0.6745;
// A stretch measured on less than this share of its samples (the rest left
// out) is passed over: its moments would say little.
constexpr double kLeastMeasuredShare = 0.25;

// Signal over noise from the median and the median absolute deviation of the
// envelope: at a fair ratio the envelope is the amplitude plus the noise's
// part along it (half the noise power), whatever a few samples do.
double robustRatio(std::vector<float> &magnitudes)
{
    if (magnitudes.empty())
        return kLowest;
    const auto middle = magnitudes.begin() + static_cast<std::ptrdiff_t>(magnitudes.size() / 2);
    std::nth_element(magnitudes.begin(), middle, magnitudes.end());
    const double amplitude = *middle;
    for (float &m : magnitudes)
        m = std::fabs(m - static_cast<float>(amplitude));
    std::nth_element(magnitudes.begin(), middle, magnitudes.end());
    const double sigma = *middle / kMadPerSigma;
    const double noise = 2.0 * sigma * sigma;
    return noise > 0.0 ? amplitude * amplitude / noise : kHighest;
}
} // namespace

SignalToNoiseMeter::SignalToNoiseMeter(double rate, double cleanRatio)
    : stretchLength_(std::max<size_t>(8, static_cast<size_t>(rate * kStretchSeconds))), cleanRatio_(cleanRatio),
      ratio_(kLowest)
{
}

size_t SignalToNoiseMeter::push(const std::complex<float> *samples, size_t count)
{
    const size_t n = std::min(count, stretchLength_ - count_);
    for (size_t i = 0; i < n;) {
        const int64_t at = pushed_ + static_cast<int64_t>(i);
        while (!leftOut_.empty() && leftOut_.front().end <= at)
            leftOut_.pop_front();
        const int64_t next = leftOut_.empty() ? INT64_MAX : leftOut_.front().begin;
        if (next <= at) {
            i = static_cast<size_t>(std::min<int64_t>(leftOut_.front().end - pushed_, static_cast<int64_t>(n)));
            continue;
        }
        const size_t kept = static_cast<size_t>(std::min<int64_t>(next - pushed_, static_cast<int64_t>(n)));
        measure(samples + i, kept - i);
        i = kept;
    }
    pushed_ += static_cast<int64_t>(n);
    count_ += n;
    if (count_ == stretchLength_)
        finishStretch();
    return n;
}

void SignalToNoiseMeter::leaveOut(int64_t begin, int64_t end)
{
    begin = std::max(begin, pushed_);
    if (end <= begin)
        return;
    if (!leftOut_.empty() && leftOut_.back().end >= begin)
        leftOut_.back().end = std::max(leftOut_.back().end, end);
    else
        leftOut_.push_back({begin, end});
}

void SignalToNoiseMeter::measure(const std::complex<float> *samples, size_t count)
{
    double m2 = 0.0, m4 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double power = std::norm(samples[i]);
        m2 += power;
        m4 += power * power;
        magnitudes_.push_back(static_cast<float>(std::sqrt(power)));
    }
    m2_ += m2;
    m4_ += m4;
    measured_ += count;
}

void SignalToNoiseMeter::finishStretch()
{
    if (static_cast<double>(measured_) >= kLeastMeasuredShare * static_cast<double>(stretchLength_))
        take(stretchRatio());
    count_ = measured_ = 0;
    m2_ = m4_ = 0.0;
    magnitudes_.clear();
}

double SignalToNoiseMeter::stretchRatio()
{
    const double m2 = m2_ / static_cast<double>(measured_);
    const double m4 = m4_ / static_cast<double>(measured_);
    const double signal = std::sqrt(std::max(0.0, 2.0 * m2 * m2 - m4));
    const double noise = m2 - signal;
    double ratio = m2 <= 0.0 ? kLowest : noise <= 0.0 ? kHighest : signal / noise;
    if (ratio >= kRobustFrom && ratio < cleanRatio_) {
        const double robust = robustRatio(magnitudes_);
        if (robust >= kRobustAbove * ratio)
            ratio = robust;
    }
    return ratio;
}

void SignalToNoiseMeter::take(double ratio)
{
    recent_.push_back(std::clamp(ratio, kLowest, kHighest));
    if (recent_.size() > kStretches)
        recent_.pop_front();
    std::vector<double> sorted(recent_.begin(), recent_.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    ratio_ = sorted[sorted.size() / 2];
    ++stretches_;
}

} // namespace dvd
