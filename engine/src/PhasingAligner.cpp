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
// Where the centre of an edge's fit lies further than this from its peak
// (in bins, about three quarters of a column), the fold shows two paths'
// steps. One path's blurred edge puts it a few tenths of a bin off down to
// 0 dB (at most 0.9 at -3 dB); two paths 1 ms apart a bin or more, wherever
// the weaker path is at least a third as strong.
constexpr double kTwoStepsApart = 0.75;
// A second look refines a move by at least this much and at most that much:
// its fold holds many more lines than the first look's, which leave it a few
// tenths of a sample off in heavy noise (or where a weak picture's first
// lines are blurred).
constexpr double kSmallestMove = 0.2;
constexpr double kLargestRefinement = 12.0;
// A line's noise is never taken below this (raw units: the quantisation and
// the sampler's ripple), so that clean lines weigh alike.
constexpr double kLeastNoise = 2.0;
// A line counts fully while its noise is at most kFullNoiseToMedian times
// the median line's, and less and less up to kMostNoiseToMedian times, where
// it is refused: a fade broke it. (Weighing the lines that arrived by their
// noise as well would favour one path of a signal that arrives over two.)
constexpr double kFullNoiseToMedian = 1.5;
constexpr double kMostNoiseToMedian = 3.0;
// Most of the lines' weight must lie with the lines whose own pulse lies
// within half a pulse's width of the fold's.
constexpr double kConclusiveShare = 0.8;

} // namespace

PhasingAligner::PhasingAligner(double lineSamples, double contentLead)
    : lineSamples_(lineSamples), contentLead_(contentLead), fold_(static_cast<size_t>(std::ceil(lineSamples)), 0.0),
      weights_(fold_.size(), 0.0), line_(fold_.size(), 0.0), lineWeights_(fold_.size(), 0.0)
{
}

void PhasingAligner::begin(double maxShift)
{
    std::fill(fold_.begin(), fold_.end(), 0.0);
    std::fill(weights_.begin(), weights_.end(), 0.0);
    std::fill(line_.begin(), line_.end(), 0.0);
    std::fill(lineWeights_.begin(), lineWeights_.end(), 0.0);
    lineIndex_ = 0;
    noises_.clear();
    votes_.clear();
    samples_ = 0;
    nextLook_ = lines(kFirstLines);
    maxShift_ = std::min(maxShift, this->maxShift());
    moved_ = 0.0;
    pulseLead_ = 0.0;
    foldPulse_ = 0.0;
    strays_ = 0;
    looked_ = false;
    folding_ = true;
}

std::optional<double> PhasingAligner::add(const uint8_t *raw, size_t count)
{
    const double scale = static_cast<double>(fold_.size()) / lineSamples_; // the fold's bins span one line
    for (size_t i = 0; i < count && folding_; ++i) {
        // Shared between the two bins either side of the sample's place in its
        // line, as the picture lay before it was moved.
        const double placed = static_cast<double>(samples_++) + moved_;
        const auto line = static_cast<int64_t>(std::floor(placed / lineSamples_));
        if (line != lineIndex_) {
            foldLine();
            lineIndex_ = line;
        }
        double at = (placed - static_cast<double>(line) * lineSamples_) * scale;
        auto bin = std::min(static_cast<size_t>(at), fold_.size() - 1);
        double share = std::clamp(at - static_cast<double>(bin), 0.0, 1.0);
        size_t next = (bin + 1) % fold_.size();
        line_[bin] += (1.0 - share) * raw[i];
        lineWeights_[bin] += 1.0 - share;
        line_[next] += share * raw[i];
        lineWeights_[next] += share;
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

void PhasingAligner::foldLine()
{
    // The line's values where it has samples, its level (median) and its
    // noise (the median distance from that level; a phasing line is flat
    // beside its pulse, a faded one scattered).
    std::vector<double> values(line_.size(), 0.0), known;
    known.reserve(line_.size());
    for (size_t b = 0; b < line_.size(); ++b)
        if (lineWeights_[b] > 0.0) {
            values[b] = line_[b] / lineWeights_[b];
            known.push_back(values[b]);
        }
    if (known.size() < line_.size() / 2) {
        // A piece of a line (the picture's first, or the one a move cut).
        std::fill(line_.begin(), line_.end(), 0.0);
        std::fill(lineWeights_.begin(), lineWeights_.end(), 0.0);
        return;
    }
    auto median = [](std::vector<double> &v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double level = median(known);
    for (double &v : known)
        v = std::fabs(v - level);
    const double noise = std::max(kLeastNoise, 1.4826 * median(known));
    noises_.push_back(noise);
    std::vector<double> noises = noises_;
    const double typical = median(noises);
    const double weight = std::clamp(
        (kMostNoiseToMedian * typical - noise) / ((kMostNoiseToMedian - kFullNoiseToMedian) * typical), 0.0, 1.0);
    const double vote = weight > 0.0 ? static_cast<double>(linePulse(values, level)) : 0.0;
    if (looked_ && (weight == 0.0 || !nearPulse(vote, foldPulse_))) {
        // Past the phasing lines, or one a fade broke: not folded.
        if (++strays_ >= kStrayLines)
            nextLook_ = samples_;
    } else {
        strays_ = 0;
        for (size_t b = 0; b < line_.size(); ++b) {
            fold_[b] += weight * line_[b];
            weights_[b] += weight * lineWeights_[b];
        }
        if (weight > 0.0)
            votes_.push_back({vote, weight});
    }
    std::fill(line_.begin(), line_.end(), 0.0);
    std::fill(lineWeights_.begin(), lineWeights_.end(), 0.0);
}

size_t PhasingAligner::linePulse(const std::vector<double> &values, double level) const
{
    const size_t n = values.size();
    const auto width = static_cast<size_t>(std::lround(kPulseShare * static_cast<double>(n)));
    double window = 0.0;
    for (size_t i = 0; i < width; ++i)
        window += values[i] - level;
    double best = -1.0;
    size_t first = 0;
    for (size_t s = 0; s < n; ++s) {
        if (std::fabs(window) > best) {
            best = std::fabs(window);
            first = s;
        }
        window += values[(s + width) % n] - values[s];
    }
    return first;
}

bool PhasingAligner::nearPulse(double vote, double start) const
{
    // Within half a pulse's width, around the line.
    const auto n = static_cast<double>(fold_.size());
    double apart = std::fmod(std::fabs(vote - start), n);
    apart = std::min(apart, n - apart);
    return apart <= 0.5 * kPulseShare * n;
}

bool PhasingAligner::conclusive(double start) const
{
    // start: where the fold's pulse begins, in bins (signed).
    double total = 0.0, agreeing = 0.0;
    int lines = 0;
    for (const Vote &vote : votes_) {
        total += vote.weight;
        if (nearPulse(vote.start, start)) {
            agreeing += vote.weight;
            ++lines;
        }
    }
    return lines >= kConclusiveLines && agreeing >= kConclusiveShare * total;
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
        // convention is the one that fits it; otherwise (and where only many
        // lines agreeing can place the picture) the pulse begins the line,
        // as most stations send it.
        const double halfPulse = 0.5 * kPulseShare * lineSamples_;
        if (shift && maxShift_ < halfPulse && std::fabs(*shift + halfPulse) < std::fabs(*shift) &&
            std::fabs(*shift + halfPulse) <= maxShift_) {
            pulseLead_ = halfPulse;
            *shift += halfPulse;
        }
        // The first move; more lines, folded on, may refine it a little.
        // Beyond the bound the start sets, only when many lines agree.
        if (shift && (std::fabs(*shift) <= maxShift_ || (std::fabs(*shift) <= maxShift() && conclusive(*start)))) {
            looked_ = true;
            moved_ += *shift;
            foldPulse_ = *start;
            nextLook_ = lines(kLastFoldedLine);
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
    // An edge read two ways (where the step lies between bins x - 1 and x):
    // at the fit's peak, to a fraction of a bin, and at the centre of all of
    // the fit above half its peak.
    struct Edge {
        double peak;
        double centre;
    };
    auto edge = [&](int64_t around, double sign) -> std::optional<Edge> {
        int64_t peak = around;
        double strongest = -1e300;
        for (int64_t x = around - static_cast<int64_t>(width) / 2; x <= around + static_cast<int64_t>(width) / 2; ++x)
            if (sign * step(x) > strongest) {
                strongest = sign * step(x);
                peak = x;
            }
        if (strongest <= 0.0)
            return std::nullopt;
        const double l = sign * step(peak - 1), r = sign * step(peak + 1);
        const double curvature = l - 2.0 * strongest + r;
        double mass = 0.0, moment = 0.0;
        for (int64_t x = peak - static_cast<int64_t>(width) / 2; x <= peak + static_cast<int64_t>(width) / 2; ++x) {
            const double above = sign * step(x) - 0.5 * strongest;
            if (above > 0.0) {
                mass += above;
                moment += above * static_cast<double>(x);
            }
        }
        return Edge{static_cast<double>(peak) - 0.5 + (curvature < 0.0 ? 0.5 * (l - r) / curvature : 0.0),
                    moment / mass - 0.5};
    };
    std::optional<Edge> rise = edge(first, 1.0);
    std::optional<Edge> fall = edge(first + static_cast<int64_t>(width), -1.0);
    if (!rise || !fall)
        return std::nullopt;
    // One path shows one step an edge, which fits best at the peak: the
    // signal's own blur trails each edge and tilts the top of the fit, but
    // the picture's edges lie where the peak does. Two paths a delay apart
    // show two steps, each as large as its path was strong: the peak snaps
    // to the stronger path's, while the picture lies at their weighted
    // centre, and so does the centre of the fit's top, a bin or more from
    // the peak then (at both edges alike).
    const double apart = 0.5 * (rise->centre - rise->peak + fall->centre - fall->peak);
    const bool twoSteps = std::fabs(apart) > kTwoStepsApart;
    const double risesAt = twoSteps ? rise->centre : rise->peak;
    const double fallsAt = twoSteps ? fall->centre : fall->peak;
    double measured = fallsAt - risesAt;
    if (std::fabs(measured - static_cast<double>(width)) > kWidthTolerance * static_cast<double>(width))
        return std::nullopt;
    double centre = 0.5 * (risesAt + fallsAt);
    double start = centre - 0.5 * kPulseShare * static_cast<double>(n);
    start = std::fmod(start, static_cast<double>(n));
    if (start < 0.0)
        start += static_cast<double>(n);
    return start >= 0.5 * static_cast<double>(n) ? start - static_cast<double>(n) : start;
}

} // namespace dvd
