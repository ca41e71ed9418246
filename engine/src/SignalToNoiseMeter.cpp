#include "SignalToNoiseMeter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dvd {

namespace {
constexpr double kLowest = 1e-3;
constexpr double kHighest = 1e6;
} // namespace

SignalToNoiseMeter::SignalToNoiseMeter(double rate)
    : stretchLength_(std::max<size_t>(8, static_cast<size_t>(rate * kStretchSeconds))), ratio_(kLowest)
{
}

size_t SignalToNoiseMeter::push(const std::complex<float> *samples, size_t count)
{
    size_t n = std::min(count, stretchLength_ - count_);
    double m2 = 0.0, m4 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double power = std::norm(samples[i]);
        m2 += power;
        m4 += power * power;
    }
    m2_ += m2;
    m4_ += m4;
    count_ += n;
    if (count_ == stretchLength_)
        finishStretch();
    return n;
}

void SignalToNoiseMeter::finishStretch()
{
    double m2 = m2_ / static_cast<double>(count_);
    double m4 = m4_ / static_cast<double>(count_);
    count_ = 0;
    m2_ = m4_ = 0.0;
    double signal = std::sqrt(std::max(0.0, 2.0 * m2 * m2 - m4));
    double noise = m2 - signal;
    double ratio = m2 <= 0.0 ? kLowest : noise <= 0.0 ? kHighest : signal / noise;
    recent_.push_back(std::clamp(ratio, kLowest, kHighest));
    if (recent_.size() > kStretches)
        recent_.pop_front();
    std::vector<double> sorted(recent_.begin(), recent_.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    ratio_ = sorted[sorted.size() / 2];
    ++stretches_;
}

} // namespace dvd
