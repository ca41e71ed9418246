// Turns demodulated luminance into raw line bytes at the raw rate of the line
// rate: from a picture's first sample on, each raw sample is interpolated at
// its own position in the luminance stream (a windowed sinc, low-passed for
// the raw rate), less the mistuning bias, and quantised to 0..255. The
// luminance may come at any rate of at least the raw rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvd {

class RawSampler {
public:
    // decimation: 1 at 120 lines a minute, 2 at 60.
    RawSampler(double inputRate, unsigned decimation);

    // The picture's first raw sample lies at stream index `index`.
    void beginPicture(double index) { position_ = index; }
    // Stream index of the next raw sample.
    double position() const { return position_; }
    // Moves the next raw sample (and all after it) this far along the stream.
    void moveBy(double samples) { position_ += samples; }

    // Appends the raw bytes of every raw position before `upTo`. `view` holds
    // the stream's samples from index viewFirst on, viewSize of them; it
    // should reach reach() samples beyond the positions (its edge samples
    // stand in for what it does not hold).
    void produce(const float *view, int64_t viewFirst, size_t viewSize, int64_t upTo, float bias,
                 std::vector<uint8_t> &out);

    // Samples the interpolation reads either side of a position.
    size_t reach() const { return static_cast<size_t>(halfWidth_); }
    unsigned decimation() const { return decimation_; }
    double step() const { return step_; }

    // Decimation giving the raw rate for lpm lines a minute, or 0 when lpm is not supported.
    static unsigned decimationForLpm(int64_t lpm);

private:
    static constexpr int kPhases = 128; // fractional positions the weights are made for

    unsigned decimation_;
    double step_;   // stream samples per raw sample
    int halfWidth_; // of the kernel, in stream samples
    size_t taps_;   // 2 * halfWidth_, padded for the dot product
    // For each fractional position p / kPhases, the weights of the samples
    // from floor(position) - halfWidth_ + 1 on, normalised to a sum of 1.
    std::vector<float> weights_;
    std::vector<float> edge_; // samples at the view's edges, stood in for
    double position_ = 0.0;
};

uint8_t luminanceByte(float luminance);

} // namespace dvd
