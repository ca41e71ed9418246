#include "FmDemodulator.h"

#include <algorithm>
#include <cmath>

#include "EngineConstants.h"

namespace dvd {

namespace {
constexpr size_t kBlock = 2048;
constexpr float kStopbandDb = 60.0f;
// The resampler to the working rate folds nothing into the fax band from the
// audio the half-band stages leave, so a short filter does.
constexpr unsigned kResamplerSemiLength = 4;
constexpr unsigned kResamplerBranches = 32;
constexpr float kResamplerStopbandDb = 50.0f;
constexpr unsigned kChannelTaps = 31;
constexpr double kLowestMixingRate = 8000.0;   // the half-band stages stop above this
constexpr double kKeptBandHz = 3000.0;         // audio band the half-band stages keep
constexpr float kHalfBandStopbandDb = 50.0f;

unsigned halvingsFor(double rate)
{
    unsigned halvings = 0;
    while (rate / 2.0 >= kLowestMixingRate) {
        rate /= 2.0;
        ++halvings;
    }
    return halvings;
}
// Noise clicks swing the discriminator far beyond black and white; limiting
// them keeps a click from smearing into its neighbours through the filters.
constexpr float kLowestLuminance = -0.25f;
constexpr float kHighestLuminance = 1.25f;
}  // namespace

FmDemodulator::FmDemodulator(double inputRate, double outputRate, double channelHalfWidthHz)
    : inputRate_(inputRate),
      halvings_(halvingsFor(inputRate)),
      mixingRate_(inputRate / static_cast<double>(1u << halvings_)),
      outputRate_(outputRate),
      mixer_(nco_crcf_create(LIQUID_NCO)),
      resampler_(resamp_crcf_create(static_cast<float>(outputRate / mixingRate_), kResamplerSemiLength,
                                    static_cast<float>(std::min(0.49, 0.45 * outputRate / mixingRate_)),
                                    kResamplerStopbandDb, kResamplerBranches)),
      channelFilter_(firfilt_crcf_create_kaiser(
          kChannelTaps, static_cast<float>(std::min(0.49, channelHalfWidthHz / outputRate)),
          kStopbandDb, 0.0f)),
      radiansToLuminance_(static_cast<float>(outputRate / (2.0 * M_PI) / kShiftHz)),
      centreLuminance_(static_cast<float>((kCentreHz - kBlackHz) / kShiftHz))
{
    if (halvings_ > 0) {
        halfBands_ = msresamp2_rrrf_create(LIQUID_RESAMP_DECIM, halvings_,
                                           static_cast<float>(kKeptBandHz / mixingRate_), 0.0f, kHalfBandStopbandDb);
        halfBandInput_.reserve(1u << halvings_);
    }
    decimated_.resize(kBlock);
    setTuningOffset(0.0);
    audioBlock_.resize(kBlock);
    mixedBlock_.resize(kBlock);
    resampledBlock_.resize(static_cast<size_t>(std::ceil(kBlock * outputRate / mixingRate_)) + 64);
    channelBlock_.resize(resampledBlock_.size());
}

FmDemodulator::~FmDemodulator()
{
    if (halfBands_)
        msresamp2_rrrf_destroy(halfBands_);
    firfilt_crcf_destroy(channelFilter_);
    resamp_crcf_destroy(resampler_);
    nco_crcf_destroy(mixer_);
}

void FmDemodulator::setTuningOffset(double hz)
{
    tuningOffsetHz_ = hz;
    nco_crcf_set_frequency(mixer_, static_cast<float>(2.0 * M_PI * (kCentreHz + hz) / mixingRate_));
}

void FmDemodulator::process(const float *audio, size_t count, std::vector<float> &luminance,
                            std::vector<std::complex<float>> &baseband)
{
    while (count > 0) {
        size_t taken = std::min(count, kBlock);
        size_t n = decimate(audio, taken);
        for (size_t i = 0; i < n; ++i)
            audioBlock_[i] = std::complex<float>(decimated_[i], 0.0f);
        nco_crcf_mix_block_down(mixer_, audioBlock_.data(), mixedBlock_.data(), static_cast<unsigned>(n));
        unsigned produced = 0;
        resamp_crcf_execute_block(resampler_, mixedBlock_.data(), static_cast<unsigned>(n),
                                  resampledBlock_.data(), &produced);
        baseband.insert(baseband.end(), resampledBlock_.begin(), resampledBlock_.begin() + produced);
        firfilt_crcf_execute_block(channelFilter_, resampledBlock_.data(), produced, channelBlock_.data());
        demodulate(channelBlock_.data(), produced, luminance);
        audio += taken;
        count -= taken;
    }
}

size_t FmDemodulator::decimate(const float *audio, size_t count)
{
    if (!halfBands_) {
        std::copy(audio, audio + count, decimated_.begin());
        return count;
    }
    size_t group = size_t{1} << halvings_;
    size_t produced = 0;
    for (size_t i = 0; i < count; ++i) {
        halfBandInput_.push_back(audio[i]);
        if (halfBandInput_.size() < group)
            continue;
        msresamp2_rrrf_execute(halfBands_, halfBandInput_.data(), &decimated_[produced++]);
        halfBandInput_.clear();
    }
    return produced;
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
