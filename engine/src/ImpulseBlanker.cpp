#include "ImpulseBlanker.h"

#include <cmath>

namespace dvd {

namespace {

// The audio's power is followed over about this long (fades, even flutter,
// change it far more slowly); the recent power, crashes and all, over the
// shorter time.
constexpr double kPowerSeconds = 0.002;
constexpr double kRecentSeconds = 0.0005;
// An audio sample this many times the mean power is a crash (a sine's peak is
// twice its mean power; noise this far out comes a few times a minute).
constexpr float kCrashToPower = 20.0f;
// Zeroed from this long before the first sample flagged to this long after
// the last (the burst's weaker samples either side, and between).
constexpr double kLookAheadSeconds = 0.0003;
constexpr double kGuardSeconds = 0.0006;
// Zeroed longer than this in a row: the signal's own level.
constexpr double kLongestCrashSeconds = 0.008;

float smoothingOver(double seconds, double rate)
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

size_t samplesIn(double seconds, double rate)
{
    return static_cast<size_t>(std::ceil(seconds * rate));
}

} // namespace

ImpulseBlanker::ImpulseBlanker(double rate)
    : smoothing_(smoothingOver(kPowerSeconds, rate)), recentSmoothing_(smoothingOver(kRecentSeconds, rate)),
      guard_(samplesIn(kGuardSeconds, rate)), longest_(samplesIn(kLongestCrashSeconds, rate)),
      delayed_(samplesIn(kLookAheadSeconds, rate), 0.0f)
{
}

void ImpulseBlanker::process(const float *audio, size_t count, std::vector<float> &out)
{
    out.resize(count);
    for (size_t i = 0; i < count; ++i, ++index_) {
        const float in = audio[i];
        const float power = in * in;
        recentPower_ += recentSmoothing_ * (power - recentPower_);
        // Flagged: zeroed from lookAhead() before it (it comes out that late) to guard_ after.
        if (power_ > 0.0f && power > kCrashToPower * power_)
            zeroUntil_ = index_ + static_cast<int64_t>(delayed_.size() + guard_);
        // The sample lookAhead() back comes out now, as sample index_ of the output.
        const float sample = delayed_[delayedAt_];
        delayed_[delayedAt_] = in;
        delayedAt_ = delayedAt_ + 1 == delayed_.size() ? 0 : delayedAt_ + 1;
        out[i] = zeroed(sample);
    }
}

float ImpulseBlanker::zeroed(float sample)
{
    const int64_t at = index_; // in the output
    if (at > zeroUntil_) {
        zeroedRun_ = 0;
        power_ = power_ > 0.0f ? power_ + smoothing_ * (sample * sample - power_) : sample * sample;
        return sample;
    }
    if (++zeroedRun_ > longest_) {
        // No crash lasts this long: the signal rose.
        power_ = recentPower_;
        zeroUntil_ = at;
        zeroedRun_ = 0;
        return sample;
    }
    return 0.0f;
}

} // namespace dvd
