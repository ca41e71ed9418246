#include "ImpulseBlanker.h"

#include <algorithm>
#include <cmath>

namespace dvd {

namespace {

// The envelope follows the signal's power over about this long (fades, even
// flutter, change it far more slowly).
constexpr double kEnvelopeSeconds = 0.002;
// A sample this many times the envelope's power, or the last kRecent samples
// together this many times, is a crash.
constexpr float kSingleToEnvelope = 12.0f;
constexpr float kRecentToEnvelope = 5.0f;
// Held from this long before the first sample flagged to this long after the
// last (the channel's filters spread a crash a little).
constexpr double kLookAheadSeconds = 0.0006;
constexpr double kGuardSeconds = 0.0008;
// Flagged longer than this in a row: the signal's own level.
constexpr double kLongestCrashSeconds = 0.008;
// How much of each new phase step the held step takes.
constexpr float kStepSmoothing = 0.3f;

} // namespace

ImpulseBlanker::ImpulseBlanker(double rate)
    : envelopeSmoothing_(static_cast<float>(1.0 - std::exp(-1.0 / (kEnvelopeSeconds * rate)))),
      guard_(static_cast<size_t>(std::ceil(kGuardSeconds * rate))),
      longest_(static_cast<size_t>(std::ceil(kLongestCrashSeconds * rate))),
      delayed_(static_cast<size_t>(std::ceil(kLookAheadSeconds * rate)), std::complex<float>(0.0f, 0.0f))
{
}

void ImpulseBlanker::process(std::complex<float> *samples, size_t count)
{
    const auto lead = static_cast<int64_t>(delayed_.size());
    for (size_t i = 0; i < count; ++i, ++index_) {
        const std::complex<float> in = samples[i];
        const float power = std::norm(in);
        recent_[recentAt_] = power;
        recentAt_ = (recentAt_ + 1) % kRecent;
        float recent = 0.0f;
        for (float p : recent_)
            recent += p;
        recent /= static_cast<float>(kRecent);
        const bool flagged =
            envelope_ > 0.0f && (power > kSingleToEnvelope * envelope_ || recent > kRecentToEnvelope * envelope_);
        flaggedRun_ = flagged ? flaggedRun_ + 1 : 0;
        if (flaggedRun_ > longest_) {
            // No crash lasts this long: the signal rose.
            envelope_ = recent;
            flaggedRun_ = 0;
            holdUntil_ = -1;
        } else if (flagged) {
            holdUntil_ = index_ + static_cast<int64_t>(guard_);
        }
        // The sample lead samples back comes out now.
        std::complex<float> &z = samples[i];
        if (lead > 0) {
            z = delayed_[delayedAt_];
            delayed_[delayedAt_] = in;
            delayedAt_ = (delayedAt_ + 1) % delayed_.size();
        }
        if (index_ - lead <= holdUntil_) {
            hold(z);
            continue;
        }
        const float out = std::norm(z);
        envelope_ = envelope_ > 0.0f ? envelope_ + envelopeSmoothing_ * (out - envelope_) : out;
        // The phase step, as a product scaled by the envelope (about unit size).
        if (envelope_ > 0.0f)
            step_ += kStepSmoothing * (z * std::conj(last_) / envelope_ - step_);
        last_ = z;
    }
}

void ImpulseBlanker::hold(std::complex<float> &z)
{
    // The last sample turned on by the last phase step, at the envelope's level.
    const float stepSize = std::abs(step_);
    const std::complex<float> turn = stepSize > 0.0f ? step_ / stepSize : std::complex<float>(1.0f, 0.0f);
    const float size = std::abs(last_);
    last_ = size > 0.0f ? last_ * turn * (std::sqrt(envelope_) / size) : std::complex<float>(0.0f, 0.0f);
    z = last_;
}

} // namespace dvd
