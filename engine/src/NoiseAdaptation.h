// How far the demodulator trades fine detail for a clean picture at a
// measured signal-to-noise ratio: the channel's bandwidth, the number of
// phase-step products averaged and the length of the median taken over the
// luminance. A clean signal keeps every detail; each step in only where the
// noise has made it worth more than the detail it costs.
#pragma once

namespace dvd {

struct NoiseAdaptation {
    double bandwidthHz; // one-sided
    double halfWidth;   // products averaged: 2 * halfWidth + 1
    int medianHalf;     // median over 2 * medianHalf + 1 luminance samples

    static constexpr double kFullBandwidthHz = 1300.0;
    // From this signal-to-noise ratio (dB) up nothing is traded: the whole
    // channel, no average, no median (and the decoder's other choices by
    // the ratio all lie below it).
    static constexpr double kCleanFromDb = 20.0;
    static constexpr int kMaxHalfWidth = 2;
    static constexpr int kMaxMedianHalf = 2;

    // For a signal-to-noise ratio (dB) in the channel.
    static NoiseAdaptation forSnr(double snrDb);
};

} // namespace dvd
