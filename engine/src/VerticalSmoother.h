// Takes noise out of the picture with the lines already received: each
// luminance sample moves towards the smoothed sample a line before at the
// same place, as far as the two agree. Where the picture does not change
// from line to line (most of a chart) the noise of several lines averages
// out; where it changes (a line's edge, a row of text, a thin horizontal
// line) the two disagree by more than the noise and the sample stays as it
// came. The noise is measured on the way, from the differences between
// lines, so a clean signal is left alone. Uses only lines already received,
// so it adds no delay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LineLag.h"

namespace dvd {

class VerticalSmoother {
public:
    explicit VerticalSmoother(double maxLineSamples);

    // Samples a line (fractional): the lines' length, which a slant change moves.
    void setLineLength(double samples);

    // Smooths count luminance samples in place.
    void process(float *luminance, size_t count);

    // Forgets the lines seen.
    void reset();

    // The noise's variance as measured (luminance units squared).
    double noise() const { return noise_; }

private:
    size_t slot(int64_t index) const { return static_cast<size_t>(index) & mask_; }

    std::vector<float> input_, output_; // rings, a power of two long
    std::vector<float> smoothedBefore_; // the smoothed line before, as read at each sample
    size_t mask_;
    LineLag line_; // a line back
    int64_t index_ = 0;
    int64_t seen_ = 0;        // samples since the last reset
    double noise_ = 0.0;      // variance of one line's noise
    double difference_ = 0.0; // of the window under way: sum of (input - smoothed line before)
};

} // namespace dvd
