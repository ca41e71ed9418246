// Reads a phasing pulse in a fold of a line's values (one a bin, around the
// line): the window a pulse wide that stands out most from the rest of the
// line, whether the rest is flat enough for that window to be a pulse, and
// each of its two edges to a fraction of a bin, from which the pulse's start
// follows. Each step is here to be used, and tested, on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace dvd {

// A phasing pulse's share of a line.
constexpr double kPulseShare = 0.05;

class PulseFold {
public:
    // An edge read two ways (where the step lies between two bins, in bins):
    // at the fit's peak, to a fraction of a bin, and at the centre of all of
    // the fit above half its peak.
    struct Edge {
        double peak;
        double centre;
    };

    // The fold is kept by reference: it must outlive this.
    explicit PulseFold(const std::vector<double> &fold);

    // Whether the fold has bins enough to show a pulse at all.
    bool readable() const;
    // A pulse's width, in bins.
    int64_t width() const { return width_; }
    // Bin i of the fold, around the line (any i, negative ones too).
    double at(int64_t i) const;

    // Where the window a pulse wide begins whose mean differs most from the
    // rest of the line's.
    int64_t mostDistinctWindow() const;
    // How far the mean of the window from `first` lies above the rest of the
    // line (negative: below), where the rest, clear of the window's edges,
    // is flat enough beside it for the window to be a pulse; else nothing.
    std::optional<double> contrast(int64_t first) const;
    // How well a step between bins x - 1 and x fits the fold: the sum of a
    // quarter pulse's bins from x less that of as many before it, times
    // `direction` (1 for a step up, -1 for a step down).
    double step(int64_t x, double direction) const;
    // The edge within half a pulse of `around` where a step in `direction`
    // fits best, when one fits at all.
    std::optional<Edge> edge(int64_t around, double direction) const;
    // Where the pulse between these edges begins (signed, within half a line
    // of 0), when they lie about a pulse's width apart.
    std::optional<double> startBetween(const Edge &rise, const Edge &fall) const;

private:
    const std::vector<double> &fold_;
    int64_t bins_;
    int64_t width_;
};

} // namespace dvd
