// AM demodulator of the APT subcarrier: mixes 2400 Hz down to zero, low-passes
// to the video bandwidth, decimates to about 11 kHz and takes the magnitude.
// The magnitude does not depend on the subcarrier's phase, so a mistuned or
// drifting subcarrier (tens of Hz) still gives the right envelope.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

struct firfilt_crcf_s;

namespace apt {

class AptDemodulator {
public:
    explicit AptDemodulator(double inputRate);
    ~AptDemodulator();
    AptDemodulator(const AptDemodulator &) = delete;
    AptDemodulator &operator=(const AptDemodulator &) = delete;

    double inputRate() const { return inputRate_; }
    double envelopeRate() const { return inputRate_ / decimation_; }

    // Appends the envelope of `count` input samples to `envelope`.
    void process(const float *samples, size_t count, std::vector<float> &envelope);

private:
    double inputRate_;
    unsigned decimation_;
    unsigned phaseOfDecimation_ = 0;
    std::complex<float> oscillator_{1.0f, 0.0f};
    std::complex<float> oscillatorStep_;
    unsigned samplesSinceRenormalise_ = 0;
    firfilt_crcf_s *lowPass_ = nullptr;
};

} // namespace apt
