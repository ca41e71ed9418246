#include "SignalToNoiseMeter.h"

#include <algorithm>
#include <cmath>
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
    size_t n = std::min(count, stretchLength_ - count_);
    double m2 = 0.0, m4 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double power = std::norm(samples[i]);
        m2 += power;
        m4 += power * power;
        magnitudes_.push_back(static_cast<float>(std::sqrt(power)));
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
    if (ratio >= kRobustFrom && ratio < cleanRatio_) {
        const double robust = robustRatio(magnitudes_);
        if (robust >= kRobustAbove * ratio)
            ratio = robust;
    }
    magnitudes_.clear();
    recent_.push_back(std::clamp(ratio, kLowest, kHighest));
    if (recent_.size() > kStretches)
        recent_.pop_front();
    std::vector<double> sorted(recent_.begin(), recent_.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    ratio_ = sorted[sorted.size() / 2];
    ++stretches_;
}

} // namespace dvd
