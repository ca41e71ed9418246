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
constexpr unsigned kResamplerSemiLength = 3;
constexpr unsigned kResamplerBranches = 16;
constexpr float kResamplerStopbandDb = 50.0f;
constexpr unsigned kChannelTaps = 31;
constexpr double kWideChannelHz = 1200.0; // one-sided, around the centre
constexpr double kNarrowChannelHz = 600.0;
// Smoothed squared luminance difference of the channels at which the output
// is all wide, and all narrow; the time constant of its smoothing.
constexpr float kCleanDisagreement = 0.004f;
constexpr float kNoisyDisagreement = 0.02f;
constexpr double kDisagreementSeconds = 0.5;
constexpr double kLowestMixingRate = 8000.0; // the half-band stages stop above this
constexpr double kKeptBandHz = 3000.0;       // audio band the half-band stages keep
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

// atan2 to within about 1e-5 rad: the discriminator runs it twice a sample,
// and the C library's is the slowest step of the whole decoder.
float fastAtan2(float y, float x)
{
    float ax = std::fabs(x), ay = std::fabs(y);
    float high = std::max(ax, ay);
    if (high == 0.0f)
        return 0.0f;
    float a = std::min(ax, ay) / high;
    float s = a * a;
    float r = a *
        (0.99997726f +
         s * (-0.33262347f + s * (0.19354346f + s * (-0.11643287f + s * (0.05265332f - 0.01172120f * s)))));
    if (ay > ax)
        r = static_cast<float>(M_PI_2) - r;
    if (x < 0.0f)
        r = static_cast<float>(M_PI) - r;
    return y < 0.0f ? -r : r;
}

firfilt_crcf channelFilter(double halfWidthHz, double rate)
{
    return firfilt_crcf_create_kaiser(kChannelTaps, static_cast<float>(std::min(0.49, halfWidthHz / rate)), kStopbandDb,
                                      0.0f);
}

} // namespace

FmDemodulator::FmDemodulator(double inputRate, double outputRate)
    : inputRate_(inputRate), halvings_(halvingsFor(inputRate)),
      mixingRate_(inputRate / static_cast<double>(1u << halvings_)), outputRate_(outputRate),
      mixer_(nco_crcf_create(LIQUID_NCO)),
      resampler_(resamp_crcf_create(static_cast<float>(outputRate / mixingRate_), kResamplerSemiLength,
                                    static_cast<float>(std::min(0.49, 0.45 * outputRate / mixingRate_)),
                                    kResamplerStopbandDb, kResamplerBranches)),
      wideFilter_(channelFilter(kWideChannelHz, outputRate)),
      narrowFilter_(channelFilter(kNarrowChannelHz, outputRate)),
      radiansToLuminance_(static_cast<float>(outputRate / (2.0 * M_PI) / kShiftHz)),
      centreLuminance_(static_cast<float>((kCentreHz - kBlackHz) / kShiftHz))
{
    if (halvings_ > 0) {
        halfBands_ = msresamp2_rrrf_create(LIQUID_RESAMP_DECIM, halvings_,
                                           static_cast<float>(kKeptBandHz / mixingRate_), 0.0f, kHalfBandStopbandDb);
        halfBandInput_.reserve(1u << halvings_);
    }
    decimated_.resize(kBlock);
    basebandDelay_.assign((kChannelTaps - 1) / 2, std::complex<float>(0.0f, 0.0f));
    setTuningOffset(0.0);
    audioBlock_.resize(kBlock);
    mixedBlock_.resize(kBlock);
    resampledBlock_.resize(static_cast<size_t>(std::ceil(kBlock * outputRate / mixingRate_)) + 64);
    wideBlock_.resize(resampledBlock_.size());
    narrowBlock_.resize(resampledBlock_.size());
}

FmDemodulator::~FmDemodulator()
{
    if (halfBands_)
        msresamp2_rrrf_destroy(halfBands_);
    firfilt_crcf_destroy(narrowFilter_);
    firfilt_crcf_destroy(wideFilter_);
    resamp_crcf_destroy(resampler_);
    nco_crcf_destroy(mixer_);
}

void FmDemodulator::setTuningOffset(double hz)
{
    tuningOffsetHz_ = hz;
    nco_crcf_set_frequency(mixer_, static_cast<float>(2.0 * M_PI * (kCentreHz + hz) / mixingRate_));
}

void FmDemodulator::Output::clear()
{
    luminance.clear();
    wideLuminance.clear();
    baseband.clear();
}

void FmDemodulator::process(const float *audio, size_t count, Output &out)
{
    while (count > 0) {
        size_t taken = std::min(count, kBlock);
        size_t n = decimate(audio, taken);
        for (size_t i = 0; i < n; ++i)
            audioBlock_[i] = std::complex<float>(decimated_[i], 0.0f);
        nco_crcf_mix_block_down(mixer_, audioBlock_.data(), mixedBlock_.data(), static_cast<unsigned>(n));
        unsigned produced = 0;
        resamp_crcf_execute_block(resampler_, mixedBlock_.data(), static_cast<unsigned>(n), resampledBlock_.data(),
                                  &produced);
        appendDelayedBaseband(produced, out);
        firfilt_crcf_execute_block(wideFilter_, resampledBlock_.data(), produced, wideBlock_.data());
        firfilt_crcf_execute_block(narrowFilter_, resampledBlock_.data(), produced, narrowBlock_.data());
        demodulate(produced, out);
        audio += taken;
        count -= taken;
    }
}

void FmDemodulator::appendDelayedBaseband(size_t count, Output &out)
{
    // As late as the channel filters make the luminance, so that control
    // signals found in either line up with the picture.
    basebandDelay_.insert(basebandDelay_.end(), resampledBlock_.begin(), resampledBlock_.begin() + count);
    out.baseband.insert(out.baseband.end(), basebandDelay_.begin(), basebandDelay_.begin() + count);
    basebandDelay_.erase(basebandDelay_.begin(), basebandDelay_.begin() + count);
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

float FmDemodulator::discriminate(std::complex<float> z, std::complex<float> &previous) const
{
    float re = z.real() * previous.real() + z.imag() * previous.imag();
    float im = z.imag() * previous.real() - z.real() * previous.imag();
    previous = z;
    float value = centreLuminance_ + fastAtan2(im, re) * radiansToLuminance_;
    return std::clamp(value, kLowestLuminance, kHighestLuminance);
}

void FmDemodulator::demodulate(size_t count, Output &out)
{
    size_t first = out.luminance.size();
    out.luminance.resize(first + count);
    out.wideLuminance.resize(first + count);
    float *lum = out.luminance.data() + first;
    float *wideLum = out.wideLuminance.data() + first;
    const auto smoothing = static_cast<float>(1.0 / (kDisagreementSeconds * outputRate_));
    for (size_t i = 0; i < count; ++i) {
        float wide = discriminate(wideBlock_[i], previousWide_);
        float narrow = discriminate(narrowBlock_[i], previousNarrow_);
        float difference = wide - narrow;
        disagreement_ += smoothing * (difference * difference - disagreement_);
        wideShare_ =
            std::clamp((kNoisyDisagreement - disagreement_) / (kNoisyDisagreement - kCleanDisagreement), 0.0f, 1.0f);
        lum[i] = narrow + wideShare_ * difference;
        wideLum[i] = wide;
    }
}

} // namespace dvd
