// FM demodulator for the radiofax subcarrier. The decimating mixer takes the
// channel (1900 Hz +-1300 Hz) straight from the audio; the luminance (0 =
// 1500 Hz black, 1 = 2300 Hz white; noise clicks limited a little beyond) is
// the angle of the averaged products z[n] z*[n-1], the phase step a sample.
//
// With a clean signal that is a plain discriminator on the whole channel and
// keeps every detail. The noisier the signal, as measured from the envelope
// (which the picture does not change, so fine detail never reads as noise),
// the narrower the channel, the more products are averaged before the angle
// is taken, and the longer the median over the luminance (see
// NoiseAdaptation). The control signals are found in the whole channel, which
// comes out too, as late as the luminance. Static crashes are taken out of the
// audio before anything else sees them (ImpulseBlanker).
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AdaptiveChannel.h"
#include "DecimatingMixer.h"
#include "ImpulseBlanker.h"
#include "NoiseAdaptation.h"
#include "SignalToNoiseMeter.h"

namespace dvd {

class FmDemodulator {
public:
    explicit FmDemodulator(double inputRate);

    // What one call produces, sample for sample at the output rate.
    struct Output {
        std::vector<float> luminance;              // the picture signal
        std::vector<std::complex<float>> baseband; // the whole channel, as late as the luminance
        // 1 where the luminance is the whole channel's own discriminator
        // (the phase step from the baseband sample before to this one), 0
        // where the channel was narrowed or the products averaged.
        std::vector<uint8_t> plain;
        // The luminance samples a crash's gap spoiled (ImpulseBlanker), as
        // indices into `luminance`; a span may reach past its end, into the
        // next call's.
        std::vector<ImpulseBlanker::Span> spoiled;
        void clear();
    };

    // Demodulates audio samples (any scale) and appends to out.
    void process(const float *audio, size_t count, Output &out);

    // Centres the narrowed channel on a signal mistuned by hz.
    void setMistuning(double hz) { channel_.setCentre(hz); }

    const NoiseAdaptation &adaptation() const { return adaptation_; }
    double signalToNoiseDb() const { return snrDb_; }

    double inputRate() const { return mixer_.inputRate(); }
    double outputRate() const { return mixer_.outputRate(); }
    // Output samples by which the luminance lags the audio.
    double delay() const;

private:
    static constexpr size_t kMaxHalfWidth = NoiseAdaptation::kMaxHalfWidth;
    static constexpr size_t kMaxMedianHalf = NoiseAdaptation::kMaxMedianHalf;
    static constexpr size_t kLate = kMaxHalfWidth + kMaxMedianHalf; // outputs behind the newest product
    // Rings of the latest products, luminance and channel samples: a power of
    // two above the widest average, the longest median and kLate.
    static constexpr size_t kRing = 16;
    static_assert(2 * kMaxHalfWidth + 2 <= kRing && 2 * kMaxMedianHalf + 1 <= kRing && kLate < kRing);
    static size_t slot(size_t index) { return index & (kRing - 1); }

    // Where the gaps the blanker just made fall in the luminance, whose
    // `first` sample (of out) is the demodulator's sample `produced_`.
    void markSpoiled(size_t first, Output &out) const;
    // Leaves the mixer's outputs that the crashes' gaps reach out of the
    // noise measurement (their dip of the envelope is no noise).
    void leaveGapsOutOfTheNoise();
    void demodulate(const std::complex<float> *narrow, const std::complex<float> *whole, size_t count, Output &out);
    void demodulateClean(const std::complex<float> *narrow, const std::complex<float> *whole, size_t count,
                         float *luminance, std::complex<float> *baseband);
    void adapt();
    std::complex<float> averageProduct(size_t centre) const;
    float luminanceOf(std::complex<float> product) const;
    float luminanceOf(float im, float re) const;
    float medianLuminance(size_t centre) const;

    DecimatingMixer mixer_;
    ImpulseBlanker blanker_;
    SignalToNoiseMeter snr_;
    AdaptiveChannel channel_;
    NoiseAdaptation adaptation_;
    double snrDb_ = -30.0;
    size_t stretchesSeen_ = 0;
    std::vector<float> blanked_; // the audio, crashes zeroed
    int64_t produced_ = 0;       // luminance samples so far
    std::vector<std::complex<float>> mixed_;
    std::vector<std::complex<float>> narrow_; // of the adapted channel
    std::vector<std::complex<float>> whole_;  // of the whole channel, as late
    std::complex<float> previous_{0.0f, 0.0f};
    std::array<std::complex<float>, kRing> products_{};
    std::array<std::complex<float>, kRing> baseband_{};
    std::array<float, kRing> luminance_{};
    size_t index_ = kRing; // of the next product (from kRing, so that looking back never wraps below 0)
    // A block's products and luminance (kLate before it first), when clean.
    std::vector<float> productRe_, productIm_;
    std::vector<float> blockLuminance_;
    float radiansToLuminance_;
};

} // namespace dvd
