// Black and white of the APT picture. The telemetry wedges tell them: wedge
// 8 is full scale and wedge 9 zero, and once the wedges have come by (at
// most 64 s into a pass) the levels are theirs, renewed each time they come
// again, so that noise, which spreads the darkest and brightest areas of a
// picture, takes nothing of its contrast. Until then the levels are the
// darkest and brightest the picture has shown lately: each line gives its
// darkest and brightest stretches of a dozen columns (each the median of
// its columns: wide enough that noise and the edges' overshoot average out,
// and a click leaves no trace), past a few of the most extreme ones. A line reaching beyond the levels widens them
// within a few lines; a narrower range draws them in slowly, over a
// telemetry cycle, so that the levels stay steady while dark sea and bright
// cloud come and go.
#pragma once

#include "AptWedges.h"

#include <cstddef>
#include <span>
#include <vector>

namespace apt {

class AptLevels {
public:
    // Learns one line from its stretches of columns (sync pulses, whose
    // edges overshoot after the demodulator's low-pass, left out) and the
    // level of its telemetry (the median of its telemetry columns).
    void learn(std::initializer_list<std::span<const float>> stretches, double telemetryLevel);
    void reset();

    bool known() const { return fromWedges_ || rangeKnown_; }
    // Whether the levels are the telemetry wedges' (else the picture's range).
    bool fromWedges() const { return fromWedges_; }
    double black() const { return fromWedges_ ? wedges_.zero() : black_; }
    double white() const { return fromWedges_ ? wedges_.fullScale() : white_; }

private:
    void learnRange(std::initializer_list<std::span<const float>> stretches);

    AptWedges wedges_;
    bool fromWedges_ = false;
    std::vector<float> boxes_;
    bool rangeKnown_ = false;
    double black_ = 0.0, white_ = 1.0;
};

} // namespace apt
