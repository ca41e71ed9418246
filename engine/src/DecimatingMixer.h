// The radiofax channel, straight from the audio: mixes real audio down by the
// 1900 Hz centre, keeps a channel around it and decimates, all in one complex
// FIR filter that is evaluated only for the samples kept. The output rate is
// the input rate divided by the largest integer that leaves it at least the
// raw rate of 120 lines a minute (3675 Hz at 11025 and 44100 Hz, 3692 Hz at
// 48000 Hz, 4000 Hz at 8000 Hz), so that the raw samples need no more than a
// small fractional step. The cost per input sample is about the same at any
// input rate. A slow running mean (a recording's DC offset) is taken off the
// audio first.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "RunningMean.h"

namespace dvd {

class DecimatingMixer {
public:
    // Passes the channel within passHz of the centre (mixed to 0 Hz).
    DecimatingMixer(double inputRate, double centreHz, double passHz);

    // Appends the channel's samples for count audio samples (any scale).
    void process(const float *audio, size_t count, std::vector<std::complex<float>> &out);

    double inputRate() const { return inputRate_; }
    double outputRate() const { return inputRate_ / static_cast<double>(decimation_); }
    unsigned decimation() const { return decimation_; }
    size_t tapCount() const { return taps_; }
    // Output samples by which the channel lags the audio.
    double delay() const { return static_cast<double>(taps_ - 1) / 2.0 / static_cast<double>(decimation_); }
    // The outputs [first, second) whose filter takes in any of the audio
    // samples [begin, end) (both counted from the first ever).
    std::pair<int64_t, int64_t> outputsTaking(int64_t begin, int64_t end) const;

    static unsigned decimationFor(double inputRate);

private:
    double inputRate_;
    unsigned decimation_;
    size_t taps_;
    size_t padded_;
    std::vector<float> tapsRe_; // h[N-1-j] e^{jw(N-1-j)}, for the window oldest first
    std::vector<float> tapsIm_;
    std::vector<float> history_;          // audio not yet consumed, the window's worth before it
    size_t nextOutput_;                   // index into history_ of the newest sample of the next output's window
    std::complex<double> downStep_;       // mixing phasor's turn from one output to the next
    std::complex<double> down_{1.0, 0.0}; // e^{-jwn} for history_[nextOutput_]
    unsigned sinceRenormalised_ = 0;
    RunningMean dc_; // taken off the audio
};

} // namespace dvd
