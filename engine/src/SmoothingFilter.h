// Post-demodulation smoothing: an exponentially decaying FIR window.
//
// The window is specified as at 48000 Hz: `length` taps (1..24) weighted
// exp(-decay * k). At another working rate the same stretch of time is used
// (at least one tap), so the filter acts alike whatever the audio rate. Until
// the program sends a filter of its own, none() applies: the luminance is not
// smoothed (the noise adaptation already trades detail for noise only where
// the noise calls for it).
#pragma once

#include <cstddef>
#include <vector>

namespace dvd {

struct SmoothingShape {
    int length = 24;
    double decay = 0.03;

    static constexpr int kMinLength = 1;
    static constexpr int kMaxLength = 24;
    static constexpr double kMinDecay = 0.01;
    static constexpr double kMaxDecay = 1.0;
    static constexpr double kReferenceRate = 48000.0;

    bool isValid() const;
    // One tap: the luminance as it comes.
    static constexpr SmoothingShape none() { return {kMinLength, kMaxDecay}; }
};

// Tap weights for the shape at the given rate, normalised to a sum of 1.
std::vector<float> smoothingTaps(const SmoothingShape &shape, double rate);

class SmoothingFilter {
public:
    SmoothingFilter(const SmoothingShape &shape, double rate);

    // Filters count samples in place.
    void process(float *samples, size_t count);

    size_t tapCount() const { return taps_.size(); }

private:
    std::vector<float> taps_;    // taps_[k] weighs the sample k before
    std::vector<float> history_; // the latest inputs, newest last
    std::vector<float> window_;  // the latest inputs before a block, and the block
};

} // namespace dvd
