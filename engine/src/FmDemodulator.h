// FM demodulator for the radiofax subcarrier: mixes the audio down around the
// 1900 Hz centre, resamples it to the working rate, limits it to the fax
// channel and turns the instantaneous frequency into luminance
// (0 = 1500 Hz black, 1 = 2300 Hz white, not clamped).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include <liquid/liquid.h>

namespace dvd {

class FmDemodulator {
public:
    // channelHalfWidthHz: one-sided width of the channel filter around the centre.
    FmDemodulator(double inputRate, double outputRate, double channelHalfWidthHz = 700.0);
    ~FmDemodulator();
    FmDemodulator(const FmDemodulator &) = delete;
    FmDemodulator &operator=(const FmDemodulator &) = delete;

    // Demodulates audio samples (any scale) and appends luminance samples at
    // the output rate to luminance, and the matching baseband samples (mixed
    // down and resampled, before the channel filter) to baseband.
    void process(const float *audio, size_t count, std::vector<float> &luminance,
                 std::vector<std::complex<float>> &baseband);

    // Shifts the centre the demodulator expects by hz (a receiver mistuned by
    // +30 Hz puts black at 1530 Hz: correct it with 30).
    void setTuningOffset(double hz);
    double tuningOffset() const { return tuningOffsetHz_; }

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }

private:
    void demodulate(const std::complex<float> *baseband, size_t count, std::vector<float> &out);

    double inputRate_;
    double outputRate_;
    double tuningOffsetHz_ = 0.0;
    nco_crcf mixer_;
    msresamp_crcf resampler_;
    firfilt_crcf channelFilter_;
    std::complex<float> previous_{1.0f, 0.0f};
    float radiansToLuminance_;
    float centreLuminance_;
    std::vector<std::complex<float>> audioBlock_;
    std::vector<std::complex<float>> mixedBlock_;
    std::vector<std::complex<float>> resampledBlock_;
    std::vector<std::complex<float>> channelBlock_;
};

}  // namespace dvd
