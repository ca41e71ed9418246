#include "TrellisDemodulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "EngineConstants.h"

namespace dvd {

namespace {

// Path costs in the units of the log-likelihood, chosen on the fax
// benchmark's charts from 3 dB down: a change of grey, and a little more for
// each level it spans (so that a ramp steps from level to level cheaply);
// leaving or joining the line before.
constexpr float kChangeCost = 3.0f;
constexpr float kCostPerLevel = 0.05f;
constexpr float kFollowCost = 8.0f;
// How far a survivor's phase moves towards each sample (a first-order loop
// that averages about 1 / kPhaseGain samples).
constexpr float kPhaseGain = 0.12f;
// The envelope's moments are learnt over about this long.
constexpr double kMomentSeconds = 0.25;
constexpr float kUnreachable = -1e30f;
constexpr size_t kRing = std::bit_ceil(TrellisDemodulator::kDecisionDelay + 1);

} // namespace

TrellisDemodulator::TrellisDemodulator(double rate, double maxLineSamples)
    : rate_(rate), radiansPerLuminance_(static_cast<float>(2.0 * M_PI * kShiftHz / rate)), from_(kRing),
      valueAt_(kRing), mask_(std::bit_ceil(static_cast<size_t>(maxLineSamples) + 2 * LineLag::kTaps) - 1)
{
    setBias(0.0f);
    decided_.assign(mask_ + 1, 0.0f);
    reset();
}

void TrellisDemodulator::setBias(float luminance)
{
    for (int k = 0; k < kLevels; ++k) {
        level_[k] = luminance + static_cast<float>(k) / (kLevels - 1);
        turn_[k] = std::polar(1.0f, radiansPerLuminance_ * (level_[k] - 0.5f));
    }
}

void TrellisDemodulator::setLineLength(double samples)
{
    // The line back must lie beyond the samples not yet decided.
    samples = std::clamp(samples, static_cast<double>(kDecisionDelay + LineLag::kTaps),
                         static_cast<double>(mask_ - LineLag::kTaps));
    if (std::fabs(samples - line_.samples()) > 1e-6)
        line_.set(samples);
}

void TrellisDemodulator::reset()
{
    metric_.fill(0.0f);
    metric_[kFollow] = kUnreachable;
    phase_.fill({1.0f, 0.0f});
    index_ = 0;
    m2_ = m4_ = 0.0;
}

void TrellisDemodulator::process(const std::complex<float> *baseband, size_t count, float *out)
{
    for (size_t k = 0; k < count; ++k) {
        step(baseband[k]);
        if (index_ > static_cast<int64_t>(kDecisionDelay))
            out[k] = decide();
    }
}

void TrellisDemodulator::measure(std::complex<float> sample)
{
    // S = sqrt(2 M2^2 - M4) for a constant envelope in complex noise.
    const double power = std::norm(sample);
    const double weight = std::max(1.0 / static_cast<double>(index_ + 1), 1.0 / (kMomentSeconds * rate_));
    m2_ += weight * (power - m2_);
    m4_ += weight * (power * power - m4_);
    if (!(m2_ > 0.0)) {
        // Silence (a channel's first samples are zeros): no path is better
        // than another.
        amplitude_ = 1.0f;
        gain_ = 0.0f;
        return;
    }
    const double signal = std::sqrt(std::max(2.0 * m2_ * m2_ - m4_, 1e-4 * m2_ * m2_));
    const double noise = std::max(m2_ - signal, 1e-3 * signal);
    amplitude_ = static_cast<float>(std::sqrt(signal));
    gain_ = static_cast<float>(2.0 * std::sqrt(signal) / noise);
}

float TrellisDemodulator::lineBefore() const
{
    // Decided samples reach up to kDecisionDelay back; a line back lies
    // beyond. Read between samples without blurring (a blur would add up
    // from line to line where the picture follows the line before).
    if (static_cast<double>(index_) < line_.samples() + LineLag::kTaps)
        return std::numeric_limits<float>::quiet_NaN();
    return line_.read(decided_, mask_, index_);
}

void TrellisDemodulator::step(std::complex<float> sample)
{
    measure(sample);
    // The best way into each level by a change: from level j at the change
    // cost plus kCostPerLevel a level (a distance transform, both ways).
    std::array<float, kLevels> best{};
    std::array<uint8_t, kLevels> bestFrom{};
    for (int k = 0; k < kLevels; ++k) {
        best[k] = metric_[k];
        bestFrom[k] = static_cast<uint8_t>(k);
    }
    for (int k = 1; k < kLevels; ++k)
        if (best[k - 1] - kCostPerLevel > best[k]) {
            best[k] = best[k - 1] - kCostPerLevel;
            bestFrom[k] = bestFrom[k - 1];
        }
    for (int k = kLevels - 2; k >= 0; --k)
        if (best[k + 1] - kCostPerLevel > best[k]) {
            best[k] = best[k + 1] - kCostPerLevel;
            bestFrom[k] = bestFrom[k + 1];
        }
    const float before = lineBefore();
    const bool follows = !std::isnan(before);

    std::array<float, kStates> metric;
    std::array<std::complex<float>, kStates> phase;
    std::array<float, kStates> value{};
    std::array<uint8_t, kStates> &from = from_[static_cast<size_t>(index_) & (kRing - 1)];
    metric.fill(kUnreachable);
    // Each candidate way in is judged with the phase it brings.
    auto consider = [&](int state, std::complex<float> turn, float luminance, int previous, float cost) {
        if (metric_[previous] <= kUnreachable)
            return;
        const std::complex<float> predicted = phase_[previous] * turn;
        const std::complex<float> agreement = sample * std::conj(predicted);
        const float total = metric_[previous] - cost + gain_ * agreement.real();
        if (total <= metric[state])
            return;
        metric[state] = total;
        const float pull = kPhaseGain * std::clamp(agreement.imag() / amplitude_, -2.0f, 2.0f);
        phase[state] = predicted * std::complex<float>(1.0f, pull);
        value[state] = luminance;
        from[state] = static_cast<uint8_t>(previous);
    };
    for (int k = 0; k < kLevels; ++k) {
        consider(k, turn_[k], level_[k], k, 0.0f);
        if (bestFrom[k] != k)
            consider(k, turn_[k], level_[k], bestFrom[k], kChangeCost + (metric_[bestFrom[k]] - best[k]));
        if (follows)
            consider(k, turn_[k], level_[k], kFollow, kFollowCost);
    }
    if (follows) {
        const std::complex<float> turn = std::polar(1.0f, radiansPerLuminance_ * (before - 0.5f));
        consider(kFollow, turn, before, kFollow, 0.0f);
        const auto leader =
            static_cast<int>(std::max_element(metric_.begin(), metric_.begin() + kLevels) - metric_.begin());
        consider(kFollow, turn, before, leader, kFollowCost);
    }
    // Metrics relative to the best; phasors back to unit length.
    const float top = *std::max_element(metric.begin(), metric.end());
    for (int s = 0; s < kStates; ++s) {
        const bool reached = metric[s] > kUnreachable;
        metric_[s] = reached ? metric[s] - top : kUnreachable;
        if (reached)
            phase_[s] = phase[s] * (1.5f - 0.5f * std::norm(phase[s]));
    }
    valueAt_[static_cast<size_t>(index_) & (kRing - 1)] = value;
    ++index_;
}

float TrellisDemodulator::decide()
{
    // Back along the best path to the sample kDecisionDelay before the newest.
    const int64_t newest = index_ - 1;
    auto state = static_cast<int>(std::max_element(metric_.begin(), metric_.end()) - metric_.begin());
    for (size_t d = 0; d < kDecisionDelay; ++d)
        state = from_[static_cast<size_t>(newest - static_cast<int64_t>(d)) & (kRing - 1)][state];
    const int64_t decided = newest - static_cast<int64_t>(kDecisionDelay);
    const float luminance = valueAt_[static_cast<size_t>(decided) & (kRing - 1)][state];
    decided_[static_cast<size_t>(decided) & mask_] = luminance;
    return luminance;
}

} // namespace dvd
