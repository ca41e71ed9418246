// Coherent AM demodulator of the APT subcarrier: mixes 2400 Hz down to zero,
// low-passes to the video bandwidth, decimates to about 11 kHz and follows
// the subcarrier's phase with a phase-locked loop, so that a mistuned or
// drifting subcarrier (tens of hertz) is tracked. The loop is wide while it
// has no lock (it pulls in within a line) and narrows as the lock firms up.
// The envelope is the part of the signal in phase with the subcarrier: unlike
// the magnitude it is not lifted by noise where the picture is dark. The
// quadrature part holds only noise once locked (the AM carries nothing
// there): the picture's noise, measured alongside it.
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
    // Envelope samples by which the envelope lags the audio.
    double delay() const { return delay_; }

    // Appends, for `count` input samples, the envelope (the subcarrier's
    // amplitude, in the input's units) and the quadrature noise alike.
    void process(const float *samples, size_t count, std::vector<float> &envelope, std::vector<float> &quadrature);

    // The loop's idea of the subcarrier's mistuning, in hertz.
    double mistuningHz() const;
    // How firmly the loop holds the subcarrier: about 1 locked on a clean
    // signal, less as noise grows, near 0 without lock.
    double lock() const;

private:
    void track(std::complex<float> baseband, std::vector<float> &envelope, std::vector<float> &quadrature);
    double naturalRadians() const;

    double inputRate_;
    unsigned decimation_;
    unsigned phaseOfDecimation_ = 0;
    double delay_ = 0.0;
    std::complex<float> oscillator_{1.0f, 0.0f};
    std::complex<float> oscillatorStep_;
    unsigned samplesSinceRenormalise_ = 0;
    firfilt_crcf_s *lowPass_ = nullptr;

    // The loop, at the envelope rate.
    std::complex<double> carrier_{1.0, 0.0}; // the subcarrier's phase as tracked
    double frequency_ = 0.0;                 // radians a sample
    double inPhasePower_ = 0.0;              // smoothed I^2 - Q^2 and I^2 + Q^2, for the lock
    double totalPower_ = 0.0;
    double lockSmoothing_, maxFrequency_;
    double phaseGain_ = 0.0, frequencyGain_ = 0.0;
    unsigned samplesSinceGains_ = 0;
};

} // namespace apt
