// Finds the telemetry wedges in the lines as they come, and reads from them
// the picture's true black and white. Every 64 s (128 lines) the telemetry
// columns show sixteen wedges of eight lines each; wedges 1 to 8 step from
// 1/8 to 8/8 of full scale and wedge 9 is zero. Each line's telemetry level
// (the median of its columns, which leaves little of the noise and nothing
// of a click) comes in, and the latest 72 lines are held against that
// staircase: when they fit it (each wedge flat, the nine wedges on one
// straight line through zero and full scale), zero and full scale are where
// the fit puts them. Unlike the
// darkest and brightest areas of a picture, they do not spread with noise.
#pragma once

#include <array>
#include <cstddef>

namespace apt {

class AptWedges {
public:
    static constexpr int kLinesPerWedge = 8;
    static constexpr int kWedges = 9; // 1/8 .. 8/8 of full scale, then zero

    // Takes a line's telemetry level; true when the lines so far end with
    // wedge 9 after wedges 1 to 8 (zero() and fullScale() then hold what
    // they read).
    bool add(double telemetryLevel);
    void reset();

    double zero() const { return zero_; }
    double fullScale() const { return fullScale_; }

private:
    bool fitStaircase();

    static constexpr size_t kHistory = size_t(kWedges * kLinesPerWedge);
    std::array<double, kHistory> lineLevels_{}; // a ring of the latest lines' levels
    size_t next_ = 0;                           // where the next line's mean goes
    size_t count_ = 0;
    double zero_ = 0.0, fullScale_ = 1.0;
};

} // namespace apt
