// FM demodulator for the radiofax subcarrier: halves high audio rates with
// real half-band stages, mixes the audio down around the 1900 Hz centre,
// resamples it to the working rate and turns the instantaneous frequency into
// luminance (0 = 1500 Hz black, 1 = 2300 Hz white; noise clicks are limited a
// little beyond).
//
// Two channel filters run side by side: a wide one that keeps fine detail and
// a narrow one that keeps a weak signal above the discriminator's noise
// threshold. Where they disagree (noise) the output leans on the narrow one,
// where they agree (a clean signal) on the wide one.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include <liquid/liquid.h>

namespace dvd {

class FmDemodulator {
public:
    FmDemodulator(double inputRate, double outputRate);
    ~FmDemodulator();
    FmDemodulator(const FmDemodulator &) = delete;
    FmDemodulator &operator=(const FmDemodulator &) = delete;

    // What one call produces, sample for sample at the output rate.
    struct Output {
        std::vector<float> luminance;     // the picture signal
        std::vector<float> wideLuminance; // the wide channel alone, for the control signals
        std::vector<std::complex<float>>
            baseband; // mixed down and resampled, not channel-filtered, as late as luminance
        void clear();
    };

    // Demodulates audio samples (any scale) and appends to out.
    void process(const float *audio, size_t count, Output &out);

    // Shifts the centre the demodulator expects by hz (a receiver mistuned by
    // +30 Hz puts black at 1530 Hz: correct it with 30).
    void setTuningOffset(double hz);
    double tuningOffset() const { return tuningOffsetHz_; }

    // Share of the wide channel in the output, 0..1 (1 for a clean signal).
    double wideShare() const { return wideShare_; }

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }

private:
    size_t decimate(const float *audio, size_t count);
    void appendDelayedBaseband(size_t count, Output &out);
    void demodulate(size_t count, Output &out);
    float discriminate(std::complex<float> z, std::complex<float> &previous) const;

    double inputRate_;
    unsigned halvings_;
    double mixingRate_; // input rate after the half-band stages
    double outputRate_;
    double tuningOffsetHz_ = 0.0;
    msresamp2_rrrf halfBands_ = nullptr;
    std::vector<float> halfBandInput_;
    std::vector<float> decimated_;
    nco_crcf mixer_;
    resamp_crcf resampler_;
    firfilt_crcf wideFilter_;
    firfilt_crcf narrowFilter_;
    std::complex<float> previousWide_{1.0f, 0.0f};
    std::complex<float> previousNarrow_{1.0f, 0.0f};
    float disagreement_ = 0.0f; // smoothed squared difference of the two channels
    float wideShare_ = 1.0f;
    float radiansToLuminance_;
    float centreLuminance_;
    std::vector<std::complex<float>> audioBlock_;
    std::vector<std::complex<float>> mixedBlock_;
    std::vector<std::complex<float>> resampledBlock_;
    std::vector<std::complex<float>> wideBlock_;
    std::vector<std::complex<float>> narrowBlock_;
    std::vector<std::complex<float>> basebandDelay_;
};

} // namespace dvd
