// Places a picture's columns by its phasing lines. The start signal's end
// tells where a picture begins only to within a few milliseconds in noise
// (and a few samples late even on a clean signal, where the phasing pulse
// continues the keying's last white half-cycle). The phasing lines that
// follow it repeat a white pulse 5 % of a line long at every line's start on
// a black line: folded over a number of lines at the line length, the raw
// samples show that pulse far above the noise, and where it begins is where
// the lines begin. A fold that shows no such pulse (a picture, noise, no
// phasing) or one further off than the start can be wrong by changes nothing.
// The reverse polarity (a black pulse on white lines) is found alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dvd {

class PhasingAligner {
public:
    // lineSamples: raw samples a line; lines: how many lines are folded.
    explicit PhasingAligner(double lineSamples, int lines = kLines);

    static constexpr int kLines = 12;
    // The furthest a picture's start is ever moved, in raw samples.
    static constexpr double kMaxShift = 300.0;

    // A new picture, whose start may be off by at most maxShift raw samples.
    void begin(double maxShift);
    // The picture's next raw samples. Once the folded lines are complete it
    // answers, once, by how many raw samples the picture's start lies before
    // the lines' start (positive: the picture began early), or nothing.
    std::optional<double> add(const uint8_t *raw, size_t count);
    // No placing for the picture under way.
    void cancel() { folding_ = false; }

    bool folding() const { return folding_; }

    // The pulse's start in a fold of a line's values (one a bin), in bins
    // (signed, within half a line of 0), when the fold shows one clearly.
    static std::optional<double> pulseStart(const std::vector<double> &fold);

private:
    double lineSamples_;
    int lines_;
    std::vector<double> fold_;    // the raw samples at each position of the line, summed
    std::vector<double> weights_; // ... and how much of them each position took
    int64_t samples_ = 0;         // raw samples taken since the picture began
    double maxShift_ = 0.0;
    bool folding_ = false;
};

} // namespace dvd
