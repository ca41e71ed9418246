#include "ImpulseBlanker.h"

#include <cmath>

namespace dvd {

namespace {

// The audio's power is followed over about this long (fades, even flutter,
// change it more slowly; over a shorter time noise's own power wanders far
// enough for its peaks to pass for crashes); the recent power, crashes and
// all, over the shorter time.
constexpr double kPowerSeconds = 0.01;
constexpr double kRecentSeconds = 0.0005;
// An audio sample this many times the mean power is a crash (a sine's peak is
// twice its mean power; Gaussian noise comes this far out a few times a
// minute at 11025 Hz).
constexpr float kCrashToPower = 20.0f;
// Zeroed from the first sample flagged to this long after the last (the
// burst's weaker samples between and after).
constexpr double kGuardSeconds = 0.0006;
// Zeroed longer than this in a row: the signal's own level.
constexpr double kLongestCrashSeconds = 0.008;

float smoothingOver(double seconds, double rate)
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

int64_t samplesIn(double seconds, double rate)
{
    return static_cast<int64_t>(std::ceil(seconds * rate));
}

} // namespace

ImpulseBlanker::ImpulseBlanker(double rate)
    : smoothing_(smoothingOver(kPowerSeconds, rate)), recentSmoothing_(smoothingOver(kRecentSeconds, rate)),
      guard_(samplesIn(kGuardSeconds, rate)), longest_(samplesIn(kLongestCrashSeconds, rate))
{
}

void ImpulseBlanker::process(const float *audio, size_t count, std::vector<float> &out)
{
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const float sample = audio[i];
        const float power = sample * sample;
        recentPower_ += recentSmoothing_ * (power - recentPower_);
        out[i] = power_ > 0.0f && power > kCrashToPower * power_ ? zeroFlagged() : followed(sample, power);
    }
}

float ImpulseBlanker::zeroFlagged()
{
    zeroFor_ = guard_;
    return zeroed();
}

float ImpulseBlanker::followed(float sample, float power)
{
    if (zeroFor_ > 0) {
        --zeroFor_;
        return zeroed();
    }
    zeroedRun_ = 0;
    power_ = power_ > 0.0f ? power_ + smoothing_ * (power - power_) : power;
    return sample;
}

float ImpulseBlanker::zeroed()
{
    if (++zeroedRun_ > longest_) {
        // No crash lasts this long: the signal rose.
        power_ = recentPower_;
        zeroFor_ = 0;
        zeroedRun_ = 0;
    }
    return 0.0f;
}

} // namespace dvd
