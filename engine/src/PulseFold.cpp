#include "PulseFold.h"

#include <algorithm>
#include <cmath>

namespace dvd {

namespace {

// The pulse must stand out from the rest of the line by this many times the
// spread of the rest (a phasing line is flat beside its pulse).
constexpr double kMinContrastToSpread = 3.5;
// The edges found must lie this close to a pulse's width apart.
constexpr double kWidthTolerance = 0.3;
// Where the centre of an edge's fit lies further than this from its peak
// (in bins, about three quarters of a column), the fold shows two paths'
// steps. One path's blurred edge puts it a few tenths of a bin off down to
// 0 dB (at most 0.9 at -3 dB); two paths 1 ms apart a bin or more, wherever
// the weaker path is at least a third as strong.
constexpr double kTwoStepsApart = 0.75;
// The fewest bins and the narrowest pulse a fold can be read with.
constexpr int64_t kLeastBins = 20;
constexpr int64_t kNarrowestPulse = 2;

} // namespace

PulseFold::PulseFold(const std::vector<double> &fold)
    : fold_(fold), bins_(static_cast<int64_t>(fold.size())),
      width_(static_cast<int64_t>(std::lround(kPulseShare * static_cast<double>(fold.size()))))
{
}

bool PulseFold::readable() const
{
    return bins_ >= kLeastBins && width_ >= kNarrowestPulse;
}

double PulseFold::at(int64_t i) const
{
    return fold_[static_cast<size_t>(((i % bins_) + bins_) % bins_)];
}

int64_t PulseFold::mostDistinctWindow() const
{
    double total = 0.0;
    for (double v : fold_)
        total += v;
    double window = 0.0;
    for (int64_t i = 0; i < width_; ++i)
        window += at(i);
    double best = -1.0;
    int64_t first = 0;
    for (int64_t s = 0; s < bins_; ++s) {
        double inside = window / static_cast<double>(width_);
        double outside = (total - window) / static_cast<double>(bins_ - width_);
        if (std::fabs(inside - outside) > best) {
            best = std::fabs(inside - outside);
            first = s;
        }
        window += at(s + width_) - at(s);
    }
    return first;
}

std::optional<double> PulseFold::contrast(int64_t first) const
{
    double inside = 0.0;
    for (int64_t i = 0; i < width_; ++i)
        inside += at(first + i);
    inside /= static_cast<double>(width_);
    // The rest of the line, clear of the pulse's edges.
    const int64_t margin = width_ / 2;
    double sum = 0.0, squares = 0.0;
    int64_t count = 0;
    for (int64_t i = first + width_ + margin; i < first + bins_ - margin; ++i) {
        sum += at(i);
        squares += at(i) * at(i);
        ++count;
    }
    const double ground = sum / static_cast<double>(count);
    const double spread = std::sqrt(std::max(0.0, squares / static_cast<double>(count) - ground * ground));
    const double contrast = inside - ground;
    if (std::fabs(contrast) < kMinContrastToSpread * spread || contrast == 0.0)
        return std::nullopt;
    return contrast;
}

double PulseFold::step(int64_t x, double direction) const
{
    // A quarter pulse either side: summed over many bins, so noise moves the
    // best fit little.
    const int64_t side = std::max<int64_t>(2, width_ / 4);
    double after = 0.0, before = 0.0;
    for (int64_t i = 0; i < side; ++i) {
        after += at(x + i);
        before += at(x - 1 - i);
    }
    return (after - before) * direction;
}

std::optional<PulseFold::Edge> PulseFold::edge(int64_t around, double direction) const
{
    int64_t peak = around;
    double strongest = -1e300;
    for (int64_t x = around - width_ / 2; x <= around + width_ / 2; ++x)
        if (step(x, direction) > strongest) {
            strongest = step(x, direction);
            peak = x;
        }
    if (strongest <= 0.0)
        return std::nullopt;
    const double l = step(peak - 1, direction), r = step(peak + 1, direction);
    const double curvature = l - 2.0 * strongest + r;
    double mass = 0.0, moment = 0.0;
    for (int64_t x = peak - width_ / 2; x <= peak + width_ / 2; ++x) {
        const double above = step(x, direction) - 0.5 * strongest;
        if (above > 0.0) {
            mass += above;
            moment += above * static_cast<double>(x);
        }
    }
    return Edge{static_cast<double>(peak) - 0.5 + (curvature < 0.0 ? 0.5 * (l - r) / curvature : 0.0),
                moment / mass - 0.5};
}

std::optional<double> PulseFold::startBetween(const Edge &rise, const Edge &fall) const
{
    // One path shows one step an edge, which fits best at the peak: the
    // signal's own blur trails each edge and tilts the top of the fit, but
    // the picture's edges lie where the peak does. Two paths a delay apart
    // show two steps, each as large as its path was strong: the peak snaps
    // to the stronger path's, while the picture lies at their weighted
    // centre, and so does the centre of the fit's top, a bin or more from
    // the peak then (at both edges alike).
    const double apart = 0.5 * (rise.centre - rise.peak + fall.centre - fall.peak);
    const bool twoSteps = std::fabs(apart) > kTwoStepsApart;
    const double risesAt = twoSteps ? rise.centre : rise.peak;
    const double fallsAt = twoSteps ? fall.centre : fall.peak;
    const double measured = fallsAt - risesAt;
    if (std::fabs(measured - static_cast<double>(width_)) > kWidthTolerance * static_cast<double>(width_))
        return std::nullopt;
    const double centre = 0.5 * (risesAt + fallsAt);
    const auto n = static_cast<double>(bins_);
    double start = std::fmod(centre - 0.5 * kPulseShare * n, n);
    if (start < 0.0)
        start += n;
    return start >= 0.5 * n ? start - n : start;
}

} // namespace dvd
