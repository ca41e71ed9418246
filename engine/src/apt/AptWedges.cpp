#include "AptWedges.h"

#include <algorithm>
#include <cmath>

namespace apt {

namespace {

// A wedge's first and last line may carry some of its neighbours (the noise
// filter weighs a line against those above and below it): its middle lines
// alone count.
constexpr int kEdgeLines = 1;
constexpr int kMiddleLines = AptWedges::kLinesPerWedge - 2 * kEdgeLines;
// How close the wedges must keep to the staircase, in its steps (1/8 of
// full scale): their levels to the fitted line, and most of their lines to
// their level.
constexpr double kLevelTolerance = 0.25;
constexpr double kLineTolerance = 0.5;
constexpr int kFlatLines = kMiddleLines - 2;

double shareOf(int wedge)
{
    return wedge < AptWedges::kWedges - 1 ? double(wedge + 1) / (AptWedges::kWedges - 1) : 0.0;
}

} // namespace

bool AptWedges::add(double telemetryLevel)
{
    lineLevels_[next_] = telemetryLevel;
    next_ = (next_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
    return count_ == kHistory && fitStaircase();
}

void AptWedges::reset()
{
    next_ = count_ = 0;
}

bool AptWedges::fitStaircase()
{
    // The oldest line held is the first of wedge 1. A wedge's level is the
    // median of its middle lines, so that a line a click spoilt does not
    // count.
    std::array<std::array<double, kMiddleLines>, kWedges> lines{};
    std::array<double, kWedges> levels{};
    for (int w = 0; w < kWedges; ++w) {
        auto &middle = lines[size_t(w)];
        for (int l = 0; l < kMiddleLines; ++l)
            middle[size_t(l)] = lineLevels_[(next_ + size_t(w * kLinesPerWedge + kEdgeLines + l)) % kHistory];
        std::array<double, kMiddleLines> sorted = middle;
        std::nth_element(sorted.begin(), sorted.begin() + kMiddleLines / 2, sorted.end());
        levels[size_t(w)] = sorted[kMiddleLines / 2];
    }
    // The straight line level = zero + span * share of full scale through the nine wedges.
    double shareSum = 0.0, levelSum = 0.0, shareSquares = 0.0, product = 0.0;
    for (int w = 0; w < kWedges; ++w) {
        const double x = shareOf(w), y = levels[size_t(w)];
        shareSum += x;
        levelSum += y;
        shareSquares += x * x;
        product += x * y;
    }
    const double n = kWedges;
    const double span = (product - shareSum * levelSum / n) / (shareSquares - shareSum * shareSum / n);
    const double zero = (levelSum - span * shareSum) / n;
    if (!(span > 0.0))
        return false;
    const double step = span / (kWedges - 1);
    for (int w = 0; w < kWedges; ++w) {
        const double level = levels[size_t(w)];
        if (std::fabs(level - (zero + span * shareOf(w))) > kLevelTolerance * step)
            return false;
        const auto flat = std::count_if(lines[size_t(w)].begin(), lines[size_t(w)].end(),
                                        [&](double v) { return std::fabs(v - level) <= kLineTolerance * step; });
        if (flat < kFlatLines)
            return false;
    }
    zero_ = zero;
    fullScale_ = zero + span;
    return true;
}

} // namespace apt
