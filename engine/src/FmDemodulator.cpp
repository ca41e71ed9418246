#include "FmDemodulator.h"

#include <algorithm>
#include <cmath>

#include "EngineConstants.h"

namespace dvd {

namespace {
constexpr size_t kBlock = 2048;
constexpr float kStopbandDb = 60.0f;
constexpr unsigned kChannelTaps = 31;
// Noise clicks swing the discriminator far beyond black and white; limiting
// them keeps a click from smearing into its neighbours through the filters.
constexpr float kLowestLuminance = -0.25f;
constexpr float kHighestLuminance = 1.25f;
}  // namespace

FmDemodulator::FmDemodulator(double inputRate, double outputRate, double channelHalfWidthHz)
    : inputRate_(inputRate),
      outputRate_(outputRate),
      mixer_(nco_crcf_create(LIQUID_NCO)),
      resampler_(msresamp_crcf_create(static_cast<float>(outputRate / inputRate), kStopbandDb)),
      channelFilter_(firfilt_crcf_create_kaiser(
          kChannelTaps, static_cast<float>(std::min(0.49, channelHalfWidthHz / outputRate)),
          kStopbandDb, 0.0f)),
      radiansToLuminance_(static_cast<float>(outputRate / (2.0 * M_PI) / kShiftHz)),
      centreLuminance_(static_cast<float>((kCentreHz - kBlackHz) / kShiftHz))
{
    firfilt_crcf_set_scale(channelFilter_, 1.0f);
    setTuningOffset(0.0);
    audioBlock_.resize(kBlock);
    mixedBlock_.resize(kBlock);
    resampledBlock_.resize(static_cast<size_t>(std::ceil(kBlock * outputRate / inputRate)) + 64);
    channelBlock_.resize(resampledBlock_.size());
}

FmDemodulator::~FmDemodulator()
{
    firfilt_crcf_destroy(channelFilter_);
    msresamp_crcf_destroy(resampler_);
    nco_crcf_destroy(mixer_);
}

void FmDemodulator::setTuningOffset(double hz)
{
    tuningOffsetHz_ = hz;
    nco_crcf_set_frequency(mixer_, static_cast<float>(2.0 * M_PI * (kCentreHz + hz) / inputRate_));
}

void FmDemodulator::process(const float *audio, size_t count, std::vector<float> &luminance,
                            std::vector<std::complex<float>> &baseband)
{
    while (count > 0) {
        size_t n = std::min(count, kBlock);
        for (size_t i = 0; i < n; ++i)
            audioBlock_[i] = std::complex<float>(audio[i], 0.0f);
        nco_crcf_mix_block_down(mixer_, audioBlock_.data(), mixedBlock_.data(), static_cast<unsigned>(n));
        unsigned produced = 0;
        msresamp_crcf_execute(resampler_, mixedBlock_.data(), static_cast<unsigned>(n),
                              resampledBlock_.data(), &produced);
        baseband.insert(baseband.end(), resampledBlock_.begin(), resampledBlock_.begin() + produced);
        firfilt_crcf_execute_block(channelFilter_, resampledBlock_.data(), produced, channelBlock_.data());
        demodulate(channelBlock_.data(), produced, luminance);
        audio += n;
        count -= n;
    }
}

void FmDemodulator::demodulate(const std::complex<float> *baseband, size_t count, std::vector<float> &out)
{
    size_t first = out.size();
    out.resize(first + count);
    float *lum = out.data() + first;
    std::complex<float> prev = previous_;
    for (size_t i = 0; i < count; ++i) {
        std::complex<float> z = baseband[i];
        float re = z.real() * prev.real() + z.imag() * prev.imag();
        float im = z.imag() * prev.real() - z.real() * prev.imag();
        float value = centreLuminance_ + std::atan2(im, re) * radiansToLuminance_;
        lum[i] = std::clamp(value, kLowestLuminance, kHighestLuminance);
        prev = z;
    }
    previous_ = prev;
}

}  // namespace dvd
