#include "PhasingAligner.h"

#include <algorithm>
#include <cmath>

namespace dvd {

namespace {

constexpr double kPulseShare = 0.05;
// The pulse must stand out from the rest of the line by this many times the
// spread of the rest (a phasing line is flat beside its pulse).
constexpr double kMinContrastToSpread = 5.0;
// The edges found must lie this close to a pulse's width apart.
constexpr double kWidthTolerance = 0.3;

} // namespace

PhasingAligner::PhasingAligner(double lineSamples, int lines)
    : lineSamples_(lineSamples), lines_(lines), fold_(static_cast<size_t>(std::ceil(lineSamples)), 0.0),
      weights_(fold_.size(), 0.0)
{
}

void PhasingAligner::begin(double maxShift)
{
    std::fill(fold_.begin(), fold_.end(), 0.0);
    std::fill(weights_.begin(), weights_.end(), 0.0);
    samples_ = 0;
    maxShift_ = maxShift;
    folding_ = true;
}

std::optional<double> PhasingAligner::add(const uint8_t *raw, size_t count)
{
    if (!folding_)
        return std::nullopt;
    const auto bins = static_cast<double>(fold_.size());
    const double scale = bins / lineSamples_; // the fold's bins span one line
    const auto total = static_cast<int64_t>(std::floor(lines_ * lineSamples_));
    for (size_t i = 0; i < count && samples_ < total; ++i, ++samples_) {
        // Shared between the two bins either side of the sample's place.
        double at = std::fmod(static_cast<double>(samples_), lineSamples_) * scale;
        auto bin = static_cast<size_t>(at);
        double share = at - static_cast<double>(bin);
        size_t next = (bin + 1) % fold_.size();
        bin %= fold_.size();
        fold_[bin] += (1.0 - share) * raw[i];
        weights_[bin] += 1.0 - share;
        fold_[next] += share * raw[i];
        weights_[next] += share;
    }
    if (samples_ < total)
        return std::nullopt;
    folding_ = false;
    for (size_t b = 0; b < fold_.size(); ++b)
        fold_[b] = weights_[b] > 0.0 ? fold_[b] / weights_[b] : 0.0;
    std::optional<double> start = pulseStart(fold_);
    if (!start)
        return std::nullopt;
    double shift = *start / scale;
    if (std::fabs(shift) > maxShift_)
        return std::nullopt;
    return shift;
}

std::optional<double> PhasingAligner::pulseStart(const std::vector<double> &fold)
{
    const size_t n = fold.size();
    const auto width = static_cast<size_t>(std::lround(kPulseShare * static_cast<double>(n)));
    if (n < 20 || width < 2)
        return std::nullopt;
    auto at = [&](int64_t i) { return fold[static_cast<size_t>(((i % static_cast<int64_t>(n)) + n) % n)]; };

    // The window a pulse wide whose mean differs most from the line's.
    double total = 0.0;
    for (double v : fold)
        total += v;
    double window = 0.0;
    for (size_t i = 0; i < width; ++i)
        window += fold[i];
    double best = -1.0;
    int64_t first = 0;
    for (size_t s = 0; s < n; ++s) {
        double inside = window / static_cast<double>(width);
        double outside = (total - window) / static_cast<double>(n - width);
        if (std::fabs(inside - outside) > best) {
            best = std::fabs(inside - outside);
            first = static_cast<int64_t>(s);
        }
        window += at(static_cast<int64_t>(s + width)) - fold[s];
    }
    double inside = 0.0;
    for (size_t i = 0; i < width; ++i)
        inside += at(first + static_cast<int64_t>(i));
    inside /= static_cast<double>(width);

    // The rest of the line (clear of the pulse's edges) must be flat.
    const int64_t margin = static_cast<int64_t>(width) / 2;
    double sum = 0.0, squares = 0.0;
    int64_t count = 0;
    for (int64_t i = first + static_cast<int64_t>(width) + margin; i < first + static_cast<int64_t>(n) - margin; ++i) {
        sum += at(i);
        squares += at(i) * at(i);
        ++count;
    }
    double ground = sum / static_cast<double>(count);
    double spread = std::sqrt(std::max(0.0, squares / static_cast<double>(count) - ground * ground));
    double contrast = inside - ground;
    if (std::fabs(contrast) < kMinContrastToSpread * spread || contrast == 0.0)
        return std::nullopt;

    // Each edge where the fold crosses halfway between ground and pulse,
    // searched from the window's middle outwards.
    const double half = ground + 0.5 * contrast;
    auto beyond = [&](int64_t i) { return (at(i) - half) * contrast < 0.0; }; // on the ground's side
    auto crossing = [&](int64_t from, int64_t step) -> std::optional<double> {
        for (int64_t i = from, k = 0; k < static_cast<int64_t>(width); i += step, ++k)
            if (beyond(i + step)) {
                double a = at(i) - half, b = at(i + step) - half;
                return static_cast<double>(i) + static_cast<double>(step) * a / (a - b);
            }
        return std::nullopt;
    };
    const int64_t middle = first + static_cast<int64_t>(width) / 2;
    std::optional<double> rise = crossing(middle, -1);
    std::optional<double> fall = crossing(middle, 1);
    if (!rise || !fall)
        return std::nullopt;
    double measured = *fall - *rise;
    if (std::fabs(measured - static_cast<double>(width)) > kWidthTolerance * static_cast<double>(width))
        return std::nullopt;
    double centre = 0.5 * (*rise + *fall);
    double start = centre - 0.5 * kPulseShare * static_cast<double>(n);
    start = std::fmod(start, static_cast<double>(n));
    if (start < 0.0)
        start += static_cast<double>(n);
    return start >= 0.5 * static_cast<double>(n) ? start - static_cast<double>(n) : start;
}

} // namespace dvd
