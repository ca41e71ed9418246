#include "AptLevels.h"

#include <algorithm>
#include <array>

namespace apt {

namespace {

constexpr size_t kBoxColumns = 12;  // a stretch's width: noise and overshoot average out, wide areas keep their level
constexpr size_t kOutliers = 8;     // most extreme stretches of a line left out (a click burst or two)
constexpr double kWidenLines = 4.0; // a line beyond the levels widens them this fast
constexpr double kDrawInLines = 128.0; // a whole telemetry cycle (64 s)

double follow(double level, double target, bool widens)
{
    return level + (target - level) / (widens ? kWidenLines : kDrawInLines);
}

} // namespace

void AptLevels::learn(std::initializer_list<std::span<const float>> stretches, double telemetryLevel)
{
    learnRange(stretches);
    if (wedges_.add(telemetryLevel))
        fromWedges_ = true;
}

void AptLevels::reset()
{
    wedges_.reset();
    fromWedges_ = rangeKnown_ = false;
}

void AptLevels::learnRange(std::initializer_list<std::span<const float>> stretches)
{
    // Each stretch's level is its median: a click in it leaves no trace.
    boxes_.clear();
    std::array<float, kBoxColumns> box{};
    for (std::span<const float> stretch : stretches)
        for (size_t c = 0; c + kBoxColumns <= stretch.size(); ++c) {
            std::copy_n(stretch.begin() + long(c), kBoxColumns, box.begin());
            std::nth_element(box.begin(), box.begin() + kBoxColumns / 2, box.end());
            boxes_.push_back(box[kBoxColumns / 2]);
        }
    if (boxes_.size() <= 2 * kOutliers)
        return;
    const auto low = boxes_.begin() + long(kOutliers);
    std::nth_element(boxes_.begin(), low, boxes_.end());
    const double darkest = *low;
    const auto high = boxes_.end() - 1 - long(kOutliers);
    std::nth_element(low, high, boxes_.end());
    const double brightest = *high;
    if (!rangeKnown_) {
        black_ = darkest;
        white_ = brightest;
        rangeKnown_ = true;
        return;
    }
    black_ = follow(black_, darkest, darkest < black_);
    white_ = follow(white_, brightest, brightest > white_);
}

} // namespace apt
