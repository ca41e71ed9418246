#include "AptLevels.h"

#include <algorithm>

namespace apt {

namespace {

constexpr size_t kBoxColumns = 3;      // a stretch's width: noise averages down, flat areas keep their level
constexpr size_t kOutliers = 8;        // most extreme stretches of a line left out (a click or two)
constexpr double kDrawInLines = 128.0; // a whole telemetry cycle (64 s)

} // namespace

void AptLevels::learn(std::initializer_list<std::span<const float>> stretches)
{
    boxes_.clear();
    for (std::span<const float> stretch : stretches) {
        float sum = 0.0f;
        for (size_t c = 0; c < stretch.size(); ++c) {
            sum += stretch[c];
            if (c >= kBoxColumns)
                sum -= stretch[c - kBoxColumns];
            if (c + 1 >= kBoxColumns)
                boxes_.push_back(sum / float(kBoxColumns));
        }
    }
    if (boxes_.size() <= 2 * kOutliers)
        return;
    const auto low = boxes_.begin() + long(kOutliers);
    std::nth_element(boxes_.begin(), low, boxes_.end());
    const double darkest = *low;
    const auto high = boxes_.end() - 1 - long(kOutliers);
    std::nth_element(low, high, boxes_.end());
    const double brightest = *high;
    if (!known_) {
        black_ = darkest;
        white_ = brightest;
        known_ = true;
        return;
    }
    black_ = darkest < black_ ? darkest : black_ + (darkest - black_) / kDrawInLines;
    white_ = brightest > white_ ? brightest : white_ + (brightest - white_) / kDrawInLines;
}

} // namespace apt
