#include "DetailKeeper.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Discriminator.h"
#include "EngineConstants.h"

namespace dvd {

namespace {
// The agreement's memory over lines (each line weighs this share of the last).
constexpr float kLineMemory = 0.7f;
} // namespace

DetailKeeper::DetailKeeper(double rate, double maxLineSamples, Averaging averaging)
    : radiansToLuminance_(static_cast<float>(rate / (2.0 * M_PI) / kShiftHz)), averaging_(averaging),
      averagedNoise_((1.0 - averaging.lineMemory) / (1.0 + averaging.lineMemory)), halfWindow_(averaging.halfWindow),
      mask_(std::bit_ceil(static_cast<size_t>(maxLineSamples) + 2 * halfWindow_ + 2 * LineLag::kTaps) - 1)
{
    detail_.assign(mask_ + 1, 0.0f);
    averaged_.assign(mask_ + 1, 0.0f);
    agreement_.assign(mask_ + 1, 0.0f);
    power_.assign(mask_ + 1, 0.0f);
}

void DetailKeeper::setLineLength(double samples)
{
    samples = std::clamp(samples, static_cast<double>(2 * halfWindow_ + LineLag::kTaps),
                         static_cast<double>(mask_ - halfWindow_ - LineLag::kTaps));
    if (std::fabs(samples - line_.samples()) < 1e-6)
        return;
    // A slant change: what the lines showed still holds nearly where it was.
    const bool first = lag_ == 0;
    line_.set(samples);
    lag_ = std::llround(samples);
    if (first) {
        reset();
        return;
    }
    // The window a line back from the last sample, as process() keeps it.
    agreementSum_ = powerSum_ = 0.0;
    for (int64_t i = index_ - 1 - lag_ - halfWindow_; i <= index_ - 1 - lag_ + halfWindow_; ++i) {
        agreementSum_ += agreement_[slot(i)];
        powerSum_ += power_[slot(i)];
    }
}

void DetailKeeper::reset()
{
    std::fill(detail_.begin(), detail_.end(), 0.0f);
    std::fill(averaged_.begin(), averaged_.end(), 0.0f);
    std::fill(agreement_.begin(), agreement_.end(), 0.0f);
    std::fill(power_.begin(), power_.end(), 0.0f);
    agreementSum_ = powerSum_ = 0.0;
}

void DetailKeeper::process(float *luminance, const std::complex<float> *baseband, size_t count)
{
    if (lag_ == 0)
        return;
    for (size_t k = 0; k < count; ++k, ++index_) {
        const std::complex<float> step = baseband[k] * std::conj(previous_);
        previous_ = baseband[k];
        float wide = 0.5f + fastAtan2(step.imag(), step.real()) * radiansToLuminance_;
        wide = std::clamp(wide, kLowestLuminance, kHighestLuminance);
        const float detail = wide - luminance[k];

        // This place's agreement with the line before, into the memory of
        // the lines at this place.
        const float before = line_.read(detail_, mask_, index_);
        const size_t here = slot(index_), lineBack = slot(index_ - lag_);
        agreement_[here] = kLineMemory * agreement_[lineBack] + (1.0f - kLineMemory) * detail * before;
        power_[here] =
            kLineMemory * power_[lineBack] + (1.0f - kLineMemory) * 0.5f * (detail * detail + before * before);
        detail_[here] = detail;
        const float memory = averaging_.lineMemory;
        const float averaged = memory * line_.read(averaged_, mask_, index_) + (1.0f - memory) * detail;
        averaged_[here] = averaged;

        // The window around this place a line back, which is complete.
        const size_t entering = slot(index_ - lag_ + halfWindow_), leaving = slot(index_ - lag_ - halfWindow_ - 1);
        agreementSum_ += static_cast<double>(agreement_[entering]) - agreement_[leaving];
        powerSum_ += static_cast<double>(power_[entering]) - power_[leaving];
        luminance[k] += static_cast<float>(share()) * averaged;
    }
}

double DetailKeeper::share() const
{
    // The detail that repeats (its agreement, less the chance agreement of
    // noise) against what is left of the rest in the average over the lines.
    const double repeated = std::max(agreementSum_ - averaging_.margin * powerSum_, 0.0);
    const double noise = averagedNoise_ * std::max(powerSum_ - std::max(agreementSum_, 0.0), 0.0);
    return repeated + noise > 1e-9 ? std::min(repeated / (repeated + noise), 1.0) : 0.0;
}

} // namespace dvd
