// Gives back the fine detail that a narrowed channel, or the trellis, takes
// out, where the picture itself shows it. The detail is the whole channel's
// discriminator less the luminance: picture detail there (thin lines, small
// text, fine stripes) repeats from one line to the next, noise does not. So
// the detail is averaged over the lines at each place, and comes back as far
// as the lines agree on it against what noise is left in that average: its
// agreement with the line before, E[d(n) d(n - L)], against its power
// E[d^2], both learnt over the last lines around each place in the line (a
// number of columns either side). Where the lines agree the detail comes back
// whole, where only noise differs it stays out. Uses only lines already
// received, so it adds no delay.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LineLag.h"

namespace dvd {

class DetailKeeper {
public:
    // How the detail is taken over the lines.
    struct Averaging {
        // The share of a place's average that the line before leaves (0:
        // each line's own detail).
        float lineMemory;
        // The share of the detail's power that its agreement is taken down
        // by before it counts: the chance agreement of noise, which the
        // weaker the signal, the more it brings back.
        float margin;
        // Places either side, in samples, whose agreement counts at a place
        // (the more, the less the agreement owes to chance).
        int halfWindow;
    };

    // rate: of the luminance, whose lines are at most maxLineSamples long.
    DetailKeeper(double rate, double maxLineSamples, Averaging averaging);

    // Samples a line (fractional): the lines' length, which a slant change moves.
    void setLineLength(double samples);

    // Adds the detail back into count luminance samples; baseband holds the
    // whole channel sample for sample with them.
    void process(float *luminance, const std::complex<float> *baseband, size_t count);

    // Forgets the lines seen (the next picture may be another).
    void reset();

private:
    size_t slot(int64_t index) const { return static_cast<size_t>(index) & mask_; }

    // The share of the averaged detail that comes back, from the window's sums.
    double share() const;

    float radiansToLuminance_;
    Averaging averaging_;
    double averagedNoise_; // the share of the detail's noise power left in its average over the lines
    int64_t halfWindow_;
    std::vector<float> detail_, averaged_, agreement_, power_; // rings, a power of two long
    size_t mask_;
    LineLag line_;                               // a line back
    int64_t lag_ = 0;                            // the line, rounded
    int64_t index_ = 0;                          // of the next sample
    double agreementSum_ = 0.0, powerSum_ = 0.0; // over the window a line back
    std::complex<float> previous_{0.0f, 0.0f};
};

} // namespace dvd
