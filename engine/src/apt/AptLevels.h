// Black and white of the APT picture: the darkest and the brightest the
// signal has shown lately, so that the picture maps onto 0..255 linearly and
// nothing it holds is clipped, whatever the levels of its sync pulses.
// Each line gives its range: the darkest and brightest short stretches of a
// few columns, past a handful of the most extreme ones, so that noise and a
// click or two do not count. A line reaching beyond the levels widens them
// at once; a narrower range draws them in slowly, over a couple of minutes,
// so that the levels stay steady through a pass (wedges, dark sea and bright
// cloud come and go) and still follow a change of the audio's gain.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace apt {

class AptLevels {
public:
    // Learns one line from its stretches of columns (sync pulses, whose
    // edges overshoot after the demodulator's low-pass, left out).
    void learn(std::initializer_list<std::span<const float>> stretches);
    void reset() { known_ = false; }

    bool known() const { return known_; }
    double black() const { return black_; }
    double white() const { return white_; }

private:
    std::vector<float> boxes_;
    bool known_ = false;
    double black_ = 0.0, white_ = 1.0;
};

} // namespace apt
