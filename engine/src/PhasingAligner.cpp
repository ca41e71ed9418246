#include "PhasingAligner.h"

#include <algorithm>
#include <cmath>

namespace dvd {

namespace {

constexpr double kPulseShare = 0.05;
// The pulse must stand out from the rest of the line by this many times the
// spread of the rest (a phasing line is flat beside its pulse).
constexpr double kMinContrastToSpread = 3.5;
// The edges found must lie this close to a pulse's width apart.
constexpr double kWidthTolerance = 0.3;
// A second look refines a move by at least this much and at most that much.
constexpr double kSmallestMove = 1.0;
constexpr double kLargestRefinement = 12.0;

} // namespace

PhasingAligner::PhasingAligner(double lineSamples, double contentLead)
    : lineSamples_(lineSamples), contentLead_(contentLead), fold_(static_cast<size_t>(std::ceil(lineSamples)), 0.0),
      weights_(fold_.size(), 0.0)
{
}

void PhasingAligner::begin(double maxShift)
{
    std::fill(fold_.begin(), fold_.end(), 0.0);
    std::fill(weights_.begin(), weights_.end(), 0.0);
    samples_ = 0;
    nextLook_ = lines(kFirstLines);
    maxShift_ = std::min(maxShift, this->maxShift());
    moved_ = 0.0;
    pulseLead_ = 0.0;
    looked_ = false;
    folding_ = true;
}

std::optional<double> PhasingAligner::add(const uint8_t *raw, size_t count)
{
    const double scale = static_cast<double>(fold_.size()) / lineSamples_; // the fold's bins span one line
    for (size_t i = 0; i < count && folding_; ++i) {
        // Shared between the two bins either side of the sample's place in its
        // line, as the picture lay before it was moved.
        double at = std::fmod(static_cast<double>(samples_++) + moved_, lineSamples_);
        at = (at < 0.0 ? at + lineSamples_ : at) * scale;
        auto bin = static_cast<size_t>(at);
        double share = at - static_cast<double>(bin);
        size_t next = (bin + 1) % fold_.size();
        bin %= fold_.size();
        fold_[bin] += (1.0 - share) * raw[i];
        weights_[bin] += 1.0 - share;
        fold_[next] += share * raw[i];
        weights_[next] += share;
        if (samples_ < nextLook_)
            continue;
        if (std::optional<double> shift = look()) {
            // The rest of these samples were taken before the move.
            samples_ += static_cast<int64_t>(count - i - 1);
            return shift;
        }
    }
    return std::nullopt;
}

std::optional<double> PhasingAligner::look()
{
    std::vector<double> mean(fold_.size());
    for (size_t b = 0; b < fold_.size(); ++b)
        mean[b] = weights_[b] > 0.0 ? fold_[b] / weights_[b] : 0.0;
    std::optional<double> start = pulseStart(mean);
    std::optional<double> shift; // the move still wanted
    if (start)
        shift = *start * lineSamples_ / static_cast<double>(fold_.size()) + contentLead_ + pulseLead_ - moved_;
    if (!looked_) {
        // A pulse centred on the line start begins half a pulse before it.
        // Where the start signal places the lines closer than that, the
        // convention is the one that fits it; otherwise the pulse begins the
        // line, as most stations send it.
        const double halfPulse = 0.5 * kPulseShare * lineSamples_;
        if (shift && maxShift_ < halfPulse && std::fabs(*shift + halfPulse) < std::fabs(*shift)) {
            pulseLead_ = halfPulse;
            *shift += halfPulse;
        }
        // The first move; more lines, folded on, may refine it a little.
        if (shift && std::fabs(*shift) <= maxShift_) {
            looked_ = true;
            moved_ += *shift;
            nextLook_ = samples_ + lines(kFirstLines);
            return shift;
        }
        if (samples_ + lines(kMoreLines) <= lines(kLastLine)) {
            nextLook_ = samples_ + lines(kMoreLines);
            return std::nullopt;
        }
    }
    folding_ = false;
    if (looked_ && shift && std::fabs(*shift) >= kSmallestMove && std::fabs(*shift) <= kLargestRefinement)
        return shift;
    return std::nullopt;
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

    // Each edge where a step a quarter pulse wide either side fits the fold
    // best (summed over many bins, so noise moves it little), near where the
    // window put it, to a fraction of a bin.
    const int64_t side = std::max<int64_t>(2, static_cast<int64_t>(width) / 4);
    auto step = [&](int64_t x) {
        double after = 0.0, before = 0.0;
        for (int64_t i = 0; i < side; ++i) {
            after += at(x + i);
            before += at(x - 1 - i);
        }
        return (after - before) * (contrast > 0.0 ? 1.0 : -1.0);
    };
    auto edge = [&](int64_t around, double sign) -> std::optional<double> {
        int64_t peak = around;
        double strongest = -1e300;
        for (int64_t x = around - static_cast<int64_t>(width) / 2; x <= around + static_cast<int64_t>(width) / 2; ++x)
            if (sign * step(x) > strongest) {
                strongest = sign * step(x);
                peak = x;
            }
        if (strongest <= 0.0)
            return std::nullopt;
        double l = sign * step(peak - 1), c = strongest, r = sign * step(peak + 1);
        double curvature = l - 2.0 * c + r;
        // The step lies between bins peak - 1 and peak.
        return static_cast<double>(peak) - 0.5 + (curvature < 0.0 ? 0.5 * (l - r) / curvature : 0.0);
    };
    std::optional<double> rise = edge(first, 1.0);
    std::optional<double> fall = edge(first + static_cast<int64_t>(width), -1.0);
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
