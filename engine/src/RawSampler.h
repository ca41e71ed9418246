// Turns demodulated luminance into raw line bytes at the raw rate of the line
// rate: from a picture's first sample on, each raw sample is interpolated at
// its own position in the luminance stream (a windowed sinc, low-passed for
// the raw rate), less the mistuning bias, and quantised to 0..255. The
// luminance may come at any rate of at least the raw rate.
//
// The painter shows, at column x of a row, the raw sample at or before
// kRawPerColumn x (rows counted on): a raw sample stands for the column it is
// shown in, so each one is taken in the middle of that column, not at its
// own index (which lies up to a sample before the column's start). Sharp
// detail two columns wide then comes out as sharp as it was sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineConstants.h"

namespace dvd {

class RawSampler {
public:
    // decimation: 1 at 120 lines a minute, 2 at 60.
    RawSampler(double inputRate, unsigned decimation);

    // The picture (its first column's start) begins at stream index `index`.
    void beginPicture(double index);
    // Goes on with the picture another sampler was taking (the same raw
    // samples, from its next one on).
    void takeOver(const RawSampler &previous);
    // Stream index of the next raw sample.
    double position() const { return positionOf(rawIndex_); }
    // Moves the picture (all raw samples from the next one on) this far along the stream.
    void moveBy(double samples) { start_ += samples; }

    // Appends the raw bytes of every raw position before `upTo`. `view` holds
    // the stream's samples from index viewFirst on, viewSize of them; it
    // should reach reach() samples beyond the positions (its edge samples
    // stand in for what it does not hold).
    void produce(const float *view, int64_t viewFirst, size_t viewSize, int64_t upTo, float bias,
                 std::vector<uint8_t> &out);

    // How far after its own index a raw sample's content (the middle of its
    // column) lies, on average: half a column for the middle, and half a
    // column for where the column begins after the index.
    static constexpr double kContentLead = kRawPerColumn;

    // Samples the interpolation reads either side of a position.
    size_t reach() const { return static_cast<size_t>(halfWidth_); }
    unsigned decimation() const { return decimation_; }
    double step() const { return step_; }

    // Decimation giving the raw rate for lpm lines a minute, or 0 when lpm is not supported.
    static unsigned decimationForLpm(int64_t lpm);

private:
    static constexpr int kPhases = 128; // fractional positions the weights are made for

    // Stream index of raw sample `index` of the picture.
    double positionOf(int64_t index) const;

    unsigned decimation_;
    double step_;   // stream samples per raw sample
    int halfWidth_; // of the kernel, in stream samples
    size_t taps_;   // 2 * halfWidth_, padded for the dot product
    // For each fractional position p / kPhases, the weights of the samples
    // from floor(position) - halfWidth_ + 1 on, normalised to a sum of 1.
    std::vector<float> weights_;
    std::vector<float> edge_; // samples at the view's edges, stood in for
    double start_ = 0.0;      // stream index where the picture begins
    int64_t rawIndex_ = 0;    // of the next raw sample
};

uint8_t luminanceByte(float luminance);

} // namespace dvd
