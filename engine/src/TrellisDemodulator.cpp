#include "TrellisDemodulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "EngineConstants.h"

namespace dvd {

namespace {

// Path costs in the units of the log-likelihood, chosen on the fax
// benchmark's charts from 3 dB down: a change of grey, and a little more for
// each level it spans (so that a ramp steps from level to level cheaply);
// leaving or joining the line before. The weaker the signal, the better a
// path that fits its phase to the noise looks, so a change costs more there:
// the costs go from the first set at kClearerDb (the channel's ratio at
// about 0 dB in a 3 kHz band) to the second at kWeakerDb (about -3 dB).
struct PathCosts {
    float change;
    float perLevel;
    float follow;
};
constexpr double kClearerDb = -0.8;
constexpr double kWeakerDb = -4.0;
constexpr PathCosts kClearerCosts{3.0f, 0.04f, 6.0f};
constexpr PathCosts kWeakerCosts{4.5f, 0.1f, 5.0f};
// How far a survivor's phase moves towards each sample (a first-order loop
// that averages about 1 / kPhaseGain samples).
constexpr float kPhaseGain = 0.12f;
// The envelope's moments are learnt over about this long.
constexpr double kMomentSeconds = 0.5;
constexpr float kUnreachable = -1e30f;
constexpr float kSure = 1e30f;
// What a path's margin over another is worth in the output: its
// log-likelihood overstates (each path fits its phase to the noise), by about
// twice on the benchmark's charts.
constexpr float kMarginWeight = 0.5f;
// Luminances closer than this (under a level apart) count as the same.
constexpr float kSameLuminance = 0.02f;
// Beyond this margin the other luminance has no weight.
constexpr float kMaxMargin = 80.0f;

} // namespace

TrellisDemodulator::TrellisDemodulator(double rate, double maxLineSamples)
    : rate_(rate), radiansPerLuminance_(static_cast<float>(2.0 * M_PI * kShiftHz / rate)), pool_(2 * kStates),
      mask_(std::bit_ceil(static_cast<size_t>(maxLineSamples) + 2 * LineLag::kTaps) - 1)
{
    setBias(0.0f);
    setSignalToNoise(kClearerDb);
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

void TrellisDemodulator::setSignalToNoise(double db)
{
    const auto weaker = static_cast<float>(std::clamp((kClearerDb - db) / (kClearerDb - kWeakerDb), 0.0, 1.0));
    auto between = [weaker](float clearer, float weak) { return clearer + weaker * (weak - clearer); };
    changeCost_ = between(kClearerCosts.change, kWeakerCosts.change);
    costPerLevel_ = between(kClearerCosts.perLevel, kWeakerCosts.perLevel);
    followCost_ = between(kClearerCosts.follow, kWeakerCosts.follow);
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
    for (int s = 0; s < kStates; ++s) {
        historyOf_[static_cast<size_t>(s)] = static_cast<uint8_t>(s);
        History &h = pool_[static_cast<size_t>(s)];
        h.value.fill(0.0f);
        h.alternative.fill(0.0f);
        h.margin.fill(kSure);
    }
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
    // cost plus costPerLevel_ a level (a distance transform, both ways).
    std::array<float, kLevels> best{};
    std::array<uint8_t, kLevels> bestFrom{};
    for (int k = 0; k < kLevels; ++k) {
        best[k] = metric_[k];
        bestFrom[k] = static_cast<uint8_t>(k);
    }
    for (int k = 1; k < kLevels; ++k)
        if (best[k - 1] - costPerLevel_ > best[k]) {
            best[k] = best[k - 1] - costPerLevel_;
            bestFrom[k] = bestFrom[k - 1];
        }
    for (int k = kLevels - 2; k >= 0; --k)
        if (best[k + 1] - costPerLevel_ > best[k]) {
            best[k] = best[k + 1] - costPerLevel_;
            bestFrom[k] = bestFrom[k + 1];
        }
    const float before = lineBefore();
    const bool follows = !std::isnan(before);

    std::array<float, kStates> metric;
    std::array<float, kStates> second; // the best of the other ways in
    std::array<std::complex<float>, kStates> phase;
    std::array<float, kStates> value{};
    std::array<uint8_t, kStates> from{};
    std::array<uint8_t, kStates> secondFrom{};
    metric.fill(kUnreachable);
    second.fill(kUnreachable);
    // Each candidate way in is judged with the phase it brings.
    auto consider = [&](int state, std::complex<float> turn, float luminance, int previous, float cost) {
        if (metric_[previous] <= kUnreachable)
            return;
        const std::complex<float> predicted = phase_[previous] * turn;
        const std::complex<float> agreement = sample * std::conj(predicted);
        const float total = metric_[previous] - cost + gain_ * agreement.real();
        if (total <= metric[state]) {
            if (total > second[state]) {
                second[state] = total;
                secondFrom[state] = static_cast<uint8_t>(previous);
            }
            return;
        }
        second[state] = metric[state];
        secondFrom[state] = from[state];
        metric[state] = total;
        const float pull = kPhaseGain * std::clamp(agreement.imag() / amplitude_, -2.0f, 2.0f);
        phase[state] = predicted * std::complex<float>(1.0f, pull);
        value[state] = luminance;
        from[state] = static_cast<uint8_t>(previous);
    };
    for (int k = 0; k < kLevels; ++k) {
        consider(k, turn_[k], level_[k], k, 0.0f);
        if (bestFrom[k] != k)
            consider(k, turn_[k], level_[k], bestFrom[k], changeCost_ + (metric_[bestFrom[k]] - best[k]));
        if (follows)
            consider(k, turn_[k], level_[k], kFollow, followCost_);
    }
    if (follows) {
        if (before != followed_) {
            followed_ = before;
            followTurn_ = std::polar(1.0f, radiansPerLuminance_ * (before - 0.5f));
        }
        consider(kFollow, followTurn_, before, kFollow, 0.0f);
        const auto leader =
            static_cast<int>(std::max_element(metric_.begin(), metric_.begin() + kLevels) - metric_.begin());
        consider(kFollow, followTurn_, before, leader, followCost_);
    }
    // Metrics relative to the best; phasors back to unit length.
    const float top = *std::max_element(metric.begin(), metric.end());
    extendHistories(metric, second, from, secondFrom, value);
    for (int s = 0; s < kStates; ++s) {
        const bool reached = metric[s] > kUnreachable;
        metric_[s] = reached ? metric[s] - top : kUnreachable;
        if (reached)
            phase_[s] = phase[s] * (1.5f - 0.5f * std::norm(phase[s]));
    }
    ++index_;
}

namespace {

// Four floats at once (GCC's and clang's vector extension): the same
// operations on each, so the results are those of the plain loop.
using Floats = float __attribute__((vector_size(16)));
using Lanes = int __attribute__((vector_size(16)));
constexpr size_t kLanes = sizeof(Floats) / sizeof(float);

Floats load(const float *at)
{
    Floats v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void store(float *at, Floats v)
{
    std::memcpy(at, &v, sizeof v);
}

// Where the beaten path had another luminance than the survivor, the
// survivor won there by no more than margin: its alternatives and margins
// (a history's, amended in place) take the beaten path's where that is the
// closer call. count: a multiple of kLanes.
void amend(const float *value, float *alternative, float *margins, const float *beatenValue,
           const float *beatenAlternative, const float *beatenMargin, float margin, size_t count)
{
    for (size_t j = 0; j < count; j += kLanes) {
        const Floats beatenOwn = load(beatenValue + j);
        const Floats apart = beatenOwn - load(value + j);
        const Lanes differs = (apart > kSameLuminance) | (apart < -kSameLuminance);
        const Floats alone = Floats{} + margin;
        const Floats through = differs ? alone : margin + load(beatenMargin + j);
        const Floats by = load(margins + j);
        const Lanes closer = through < by;
        const Floats other = differs ? beatenOwn : load(beatenAlternative + j);
        store(alternative + j, closer ? other : load(alternative + j));
        store(margins + j, closer ? through : by);
    }
}

} // namespace

void TrellisDemodulator::extendHistories(const std::array<float, kStates> &metric,
                                         const std::array<float, kStates> &second,
                                         const std::array<uint8_t, kStates> &from,
                                         const std::array<uint8_t, kStates> &secondFrom,
                                         const std::array<float, kStates> &value)
{
    // How often each history is read this sample, and which nobody holds.
    std::array<uint8_t, 2 * kStates> reads{};
    std::array<bool, 2 * kStates> held{};
    for (int s = 0; s < kStates; ++s) {
        held[historyOf_[s]] = true;
        if (!(metric[s] > kUnreachable))
            continue;
        ++reads[historyOf_[from[s]]];
        if (second[s] > kUnreachable)
            ++reads[historyOf_[secondFrom[s]]];
    }
    std::array<uint8_t, kStates> next = historyOf_;
    size_t free = 0;
    const size_t slot = static_cast<size_t>(index_) % kWindow;
    for (int s = 0; s < kStates; ++s) {
        if (!(metric[s] > kUnreachable))
            continue;
        const uint8_t source = historyOf_[from[s]];
        if (reads[source] == 1) {
            next[s] = source;
        } else {
            while (held[free])
                ++free;
            next[s] = static_cast<uint8_t>(free++);
        }
        History &h = pool_[next[s]];
        if (next[s] != source)
            h = pool_[source];
        if (second[s] > kUnreachable) {
            const History &beaten = pool_[historyOf_[secondFrom[s]]];
            amend(h.value.data(), h.alternative.data(), h.margin.data(), beaten.value.data(), beaten.alternative.data(),
                  beaten.margin.data(), metric[s] - second[s], kPadded);
        }
        h.value[slot] = value[s];
        h.alternative[slot] = value[s];
        h.margin[slot] = kSure;
    }
    historyOf_ = next;
}

float TrellisDemodulator::decide()
{
    // The best survivor's luminance kDecisionDelay before the newest sample,
    // moved towards the best other luminance as far as that is likely (the
    // mean of the two, weighed by their likelihoods): where the paths are
    // near a tie, a grey between costs less than the wrong one. The line
    // before is kept as decided, one luminance of the trellis's own.
    const auto state = static_cast<int>(std::max_element(metric_.begin(), metric_.end()) - metric_.begin());
    const History &h = history(state);
    const size_t slot = static_cast<size_t>(index_) % kWindow; // of the sample kDecisionDelay before the newest
    const float odds = std::exp(-kMarginWeight * std::min(h.margin[slot], kMaxMargin));
    const int64_t decided = index_ - 1 - static_cast<int64_t>(kDecisionDelay);
    decided_[static_cast<size_t>(decided) & mask_] = h.value[slot];
    return h.value[slot] + odds / (1.0f + odds) * (h.alternative[slot] - h.value[slot]);
}

} // namespace dvd
