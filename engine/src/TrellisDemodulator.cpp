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
// A static crash the blanker took out of the audio leaves a gap in the
// channel: samples in a row far below its mean power, which noise never
// gives (its own dips last a sample or two).
constexpr double kGapPower = 0.002;
constexpr int kGapSamples = 4;
// Across a gap no sample tells one grey from another, and each path's phase
// runs on at its level's step, which may be up to half a level's off the
// signal's: after a gap of 20 samples the level nearest the signal comes out
// up to 50 degrees off it, while a level several greys away that has turned
// whole turns more comes out in phase, and took the picture across the gap.
// So each path keeps its grey through the gap and for kRefitSamples after it,
// which are laid against its phase; then its phase turns to fit them, by no
// more than the levels' spacing can have put it off (and kRefitSlack), and
// they count for the path as they then fit.
constexpr int kRefitSamples = 6;
constexpr float kRefitSlack = 0.3f;
// That still lets some levels far off fit after a gap. A path that changed
// its grey within kAliasSamples before a gap and changes it again within as
// many after it (the refit done) is most likely one of them, and the second
// change costs kAliasCost more; a grey that really changes at a gap changes
// once.
constexpr int kAliasSamples = 8;
constexpr float kAliasCost = 6.0f;
constexpr int kLongAgo = 1 << 20; // samples; any more are as many
// Next to a thin line the trellis often takes, for a few samples, a grey
// between the line's and the ground's (cheaper than two changes of grey);
// held across a gap that follows, that grey drew a streak. Nothing in the
// gap tells it from the line before's there. So a path that took its grey
// within kDetailSamples before the gap, away from a ground the line before
// shows going on there (within kSameGround of it), is as likely to have the
// line before's grey in the gap: what it decides there lies halfway between
// the two, as for a tie (and that is what the next line follows). A path
// that has held its grey longer, or that the line before does not back,
// keeps it.
constexpr int kDetailSamples = 12;
constexpr float kSameGround = 0.3f;
constexpr float kGapShareOfLineBefore = 0.5f;
// The envelope's moments are learnt over about this long.
constexpr double kMomentSeconds = 0.5;
// A click (impulsive noise) is many times the channel's mean power for a few
// samples: the square of its power would swamp the fourth moment for
// seconds, taking the signal's estimate to nothing, and with it what a
// sample's agreement with a path is worth, so that the trellis held one grey
// along the line for hundreds of samples. A sample counts for at most this
// many times the mean power, once the moments have a decision delay of samples.
constexpr double kMostPowerToMean = 10.0;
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
        const std::complex<float> turn = std::polar(1.0f, radiansPerLuminance_ * (level_[k] - 0.5f));
        turnRe_[k] = turn.real();
        turnIm_[k] = turn.imag();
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

void TrellisDemodulator::amendDecided(int64_t index, float luminance)
{
    const int64_t decided = index_ - 1 - static_cast<int64_t>(kDecisionDelay); // the last decided
    if (index >= 0 && index <= decided && decided - index <= static_cast<int64_t>(mask_))
        decided_[static_cast<size_t>(index) & mask_] = luminance;
}

void TrellisDemodulator::reset()
{
    metric_.fill(0.0f);
    metric_[kFollow] = kUnreachable;
    phaseRe_.fill(1.0f);
    phaseIm_.fill(0.0f);
    index_ = 0;
    m2_ = m4_ = 0.0;
    blankRun_ = refitLeft_ = 0;
    sinceGap_ = kLongAgo;
    sinceChange_.fill(kLongAgo);
    changedBeforeGap_.fill(false);
    aliasCost_.fill(0.0f);
    ground_.fill(0.0f);
    grey_.fill(0.0f);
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
    const bool settled = index_ >= static_cast<int64_t>(kDecisionDelay) && m2_ > 0.0;
    const double power = settled ? std::min(static_cast<double>(std::norm(sample)), kMostPowerToMean * m2_)
                                 : static_cast<double>(std::norm(sample));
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

namespace {

// Four floats at once (GCC's and clang's vector extension): the same
// operations on each, so the results are those of the plain loop.
using Floats = float __attribute__((vector_size(16)));
using Lanes = int32_t __attribute__((vector_size(16)));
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

Lanes loadLanes(const int32_t *at)
{
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

Floats splat(float x)
{
    return Floats{x, x, x, x};
}

Lanes splatLanes(int32_t x)
{
    return Lanes{x, x, x, x};
}

} // namespace

void TrellisDemodulator::step(std::complex<float> sample)
{
    const bool blank = m2_ > 0.0 && static_cast<double>(std::norm(sample)) < kGapPower * m2_;
    if (!blank && blankRun_ >= kGapSamples)
        beginRefit(blankRun_);
    blankRun_ = blank ? blankRun_ + 1 : 0;
    const bool inGap = blankRun_ >= kGapSamples;
    if (!inGap)
        measure(sample);
    const bool refitting = refitLeft_ > 0;
    holding_ = inGap || refitting;
    markAliases(inGap, refitting);
    evidence_ = refitting ? 0.0f : gain_;
    pullGain_ = refitting ? 0.0f : kPhaseGain;
    const float before = lineBefore();
    const bool follows = !std::isnan(before);
    if (follows && before != followed_) {
        followed_ = before;
        followTurn_ = std::polar(1.0f, radiansPerLuminance_ * (before - 0.5f));
    }
    if (refitting)
        layAgainstPhases(sample);
    Ways ways{};
    ways.metric.fill(kUnreachable);
    ways.second.fill(kUnreachable);
    weighLevels(sample, follows, ways);
    if (follows)
        weighFollowing(sample, before, ways);
    trackGrounds(ways);
    if (inGap && follows)
        meetLineBefore(before, ways);
    // Metrics relative to the best; phasors back to unit length.
    const float top = *std::max_element(ways.metric.begin(), ways.metric.end());
    extendHistories(ways);
    const std::array<int, kStates> sinceChange = sinceChange_;
    const std::array<bool, kStates> changedBeforeGap = changedBeforeGap_;
    for (int s = 0; s < kStates; ++s) {
        const bool reached = ways.metric[s] > kUnreachable;
        if (reached) {
            sinceChange_[s] = ways.changed[s] ? 0 : std::min(sinceChange[ways.from[s]] + 1, kLongAgo);
            changedBeforeGap_[s] = changedBeforeGap[ways.from[s]];
        }
        metric_[s] = reached ? ways.metric[s] - top : kUnreachable;
        if (reached) {
            const float re = ways.phaseRe[s], im = ways.phaseIm[s];
            const float shrink = 1.5f - 0.5f * (re * re + im * im);
            phaseRe_[s] = re * shrink;
            phaseIm_[s] = im * shrink;
        }
    }
    if (refitting && --refitLeft_ == 0)
        refitPhases();
    ++index_;
}

void TrellisDemodulator::markAliases(bool inGap, bool refitting)
{
    if (inGap && blankRun_ == kGapSamples)
        for (int s = 0; s < kStates; ++s)
            changedBeforeGap_[s] = sinceChange_[s] < kAliasSamples;
    if (inGap)
        sinceGap_ = 0;
    else if (!refitting)
        sinceGap_ = std::min(sinceGap_ + 1, kLongAgo);
    const bool afterGap = !refitting && sinceGap_ < kAliasSamples;
    for (int s = 0; s < kStates; ++s)
        aliasCost_[s] = afterGap && changedBeforeGap_[s] ? kAliasCost : 0.0f;
}

void TrellisDemodulator::beginRefit(int gapSamples)
{
    refitLeft_ = kRefitSamples;
    // How far the phase of the level nearest the signal can have run off
    // it by the middle of the samples laid against it.
    const float halfLevel = 0.5f / (kLevels - 1) * radiansPerLuminance_;
    refitReach_ = std::min(static_cast<float>(M_PI),
                           kRefitSlack + halfLevel * static_cast<float>(gapSamples + kRefitSamples / 2));
    laid_.fill({0.0f, 0.0f});
}

void TrellisDemodulator::layAgainstPhases(std::complex<float> sample)
{
    // Each state's phase for this sample (held: its level's step, not pulled).
    for (int s = 0; s < kStates; ++s) {
        const std::complex<float> turn = s == kFollow ? followTurn_ : std::complex<float>(turnRe_[s], turnIm_[s]);
        laid_[s] += sample * std::conj(std::complex<float>(phaseRe_[s], phaseIm_[s]) * turn);
    }
}

void TrellisDemodulator::refitPhases()
{
    float top = kUnreachable;
    for (int s = 0; s < kStates; ++s) {
        if (!(metric_[s] > kUnreachable))
            continue;
        const float off = std::arg(laid_[s]);
        const float turn = std::clamp(off, -refitReach_, refitReach_);
        const std::complex<float> phase = std::complex<float>(phaseRe_[s], phaseIm_[s]) * std::polar(1.0f, turn);
        phaseRe_[s] = phase.real();
        phaseIm_[s] = phase.imag();
        metric_[s] += gain_ * std::abs(laid_[s]) * std::cos(off - turn);
        top = std::max(top, metric_[s]);
    }
    for (float &metric : metric_)
        if (metric > kUnreachable)
            metric -= top;
}

void TrellisDemodulator::trackGrounds(const Ways &ways)
{
    const std::array<float, kStates> ground = ground_, grey = grey_;
    for (int s = 0; s < kStates; ++s) {
        if (!(ways.metric[s] > kUnreachable))
            continue;
        ground_[s] = ways.changed[s] ? grey[ways.from[s]] : ground[ways.from[s]];
        grey_[s] = ways.value[s];
    }
}

void TrellisDemodulator::meetLineBefore(float before, Ways &ways) const
{
    // No path changes its grey in a gap: each held its grey since blankRun_ before it began.
    for (int s = 0; s < kStates; ++s)
        if (sinceChange_[s] - blankRun_ < kDetailSamples && std::fabs(ground_[s] - before) < kSameGround)
            ways.value[s] += kGapShareOfLineBefore * (before - ways.value[s]);
}

void TrellisDemodulator::weighLevels(std::complex<float> sample, bool follows, Ways &ways) const
{
    // The best way into each level by a change: from level j at the change
    // cost plus costPerLevel_ a level (a distance transform, both ways).
    std::array<float, kLevels> best{};
    std::array<uint8_t, kLevels> bestFrom{};
    for (int k = 0; k < kLevels; ++k) {
        best[k] = metric_[k] - aliasCost_[k]; // changing away from it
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
    // The ways in by a change, laid out level by level.
    std::array<float, kLevels> changeMetric{}, changeRe{}, changeIm{}, changeCost{};
    std::array<int32_t, kLevels> changeFrom{}, changes{}, levels{};
    for (int k = 0; k < kLevels; ++k) {
        const int j = bestFrom[k];
        changeMetric[k] = metric_[j];
        changeRe[k] = phaseRe_[j];
        changeIm[k] = phaseIm_[j];
        changeCost[k] = changeCost_ + (metric_[j] - best[k]);
        changeFrom[k] = j;
        changes[k] = j != k && !holding_ ? -1 : 0;
        levels[k] = k;
    }
    const Floats sampleRe = splat(sample.real()), sampleIm = splat(sample.imag()), gain = splat(evidence_);
    const Floats unreachable = splat(kUnreachable);
    // Each level's ways in, four levels at a time, taken in turn: staying,
    // changing from the best level to change from, and leaving the line
    // before. Each is judged with the phase it brings.
    for (size_t g = 0; g < kLevels; g += kLanes) {
        Floats metric = unreachable, second = unreachable, wonRe{}, wonIm{}, wonPulling{};
        Lanes wonChanged{};
        const Lanes ownLevels = loadLanes(&levels[g]);
        Lanes from{}, secondFrom{};
        const Floats turnRe = load(&turnRe_[g]), turnIm = load(&turnIm_[g]);
        auto weigh = [&](Lanes valid, Floats previousMetric, Floats previousRe, Floats previousIm, Floats cost,
                         Lanes previous) {
            valid &= previousMetric > unreachable;
            const Floats re = previousRe * turnRe - previousIm * turnIm;
            const Floats im = previousRe * turnIm + previousIm * turnRe;
            const Floats total = previousMetric - cost + gain * (sampleRe * re + sampleIm * im);
            const Lanes below = total <= metric;
            const Lanes wins = valid & ~below;
            const Lanes seconds = valid & below & (total > second);
            second = wins ? metric : seconds ? total : second;
            secondFrom = wins ? from : seconds ? previous : secondFrom;
            metric = wins ? total : metric;
            from = wins ? previous : from;
            wonRe = wins ? re : wonRe;
            wonIm = wins ? im : wonIm;
            wonChanged = wins ? (previous != ownLevels) : wonChanged;
            wonPulling = wins ? sampleIm * re - sampleRe * im : wonPulling;
        };
        weigh(splatLanes(-1), load(&metric_[g]), load(&phaseRe_[g]), load(&phaseIm_[g]), splat(0.0f),
              loadLanes(&levels[g]));
        weigh(loadLanes(&changes[g]), load(&changeMetric[g]), load(&changeRe[g]), load(&changeIm[g]),
              load(&changeCost[g]), loadLanes(&changeFrom[g]));
        if (follows && !holding_)
            weigh(splatLanes(-1), splat(metric_[kFollow]), splat(phaseRe_[kFollow]), splat(phaseIm_[kFollow]),
                  splat(followCost_ + aliasCost_[kFollow]), splatLanes(kFollow));
        // The winner's phase, pulled towards the sample (a first-order loop).
        const Floats pulling = wonPulling / splat(amplitude_);
        const Floats pull = pullGain_ *
            (pulling < splat(-2.0f)      ? splat(-2.0f)
                 : splat(2.0f) < pulling ? splat(2.0f)
                                         : pulling);
        for (size_t lane = 0; lane < kLanes; ++lane)
            ways.changed[g + lane] = wonChanged[lane] != 0;
        store(&ways.phaseRe[g], wonRe - wonIm * pull);
        store(&ways.phaseIm[g], wonRe * pull + wonIm);
        store(&ways.metric[g], metric);
        store(&ways.second[g], second);
        for (size_t lane = 0; lane < kLanes; ++lane) {
            ways.from[g + lane] = static_cast<uint8_t>(from[lane]);
            ways.secondFrom[g + lane] = static_cast<uint8_t>(secondFrom[lane]);
            ways.value[g + lane] = level_[g + lane];
        }
    }
}

void TrellisDemodulator::weighFollowing(std::complex<float> sample, float before, Ways &ways) const
{
    // Following the line before: staying on it, or joining it from the leading level.
    auto consider = [&](int previous, float pathCost) {
        if (metric_[previous] <= kUnreachable)
            return;
        const float re = phaseRe_[previous] * followTurn_.real() - phaseIm_[previous] * followTurn_.imag();
        const float im = phaseRe_[previous] * followTurn_.imag() + phaseIm_[previous] * followTurn_.real();
        const float total = metric_[previous] - pathCost + evidence_ * (sample.real() * re + sample.imag() * im);
        if (total <= ways.metric[kFollow]) {
            if (total > ways.second[kFollow]) {
                ways.second[kFollow] = total;
                ways.secondFrom[kFollow] = static_cast<uint8_t>(previous);
            }
            return;
        }
        ways.second[kFollow] = ways.metric[kFollow];
        ways.secondFrom[kFollow] = ways.from[kFollow];
        ways.metric[kFollow] = total;
        const float pull = pullGain_ * std::clamp((sample.imag() * re - sample.real() * im) / amplitude_, -2.0f, 2.0f);
        ways.phaseRe[kFollow] = re - im * pull;
        ways.phaseIm[kFollow] = re * pull + im;
        ways.value[kFollow] = before;
        ways.changed[kFollow] = previous != kFollow;
        ways.from[kFollow] = static_cast<uint8_t>(previous);
    };
    consider(kFollow, 0.0f);
    if (holding_)
        return;
    const auto leader =
        static_cast<int>(std::max_element(metric_.begin(), metric_.begin() + kLevels) - metric_.begin());
    consider(leader, followCost_ + aliasCost_[leader]);
}

namespace {

// The survivor's history written afresh: the path's own, where the beaten
// path had another luminance than the survivor, the survivor won there by no
// more than margin, so its alternatives and margins take the beaten path's
// where that is the closer call.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void amend(const float *__restrict value, const float *__restrict alternative, const float *__restrict margins,
           const float *__restrict beatenValue, const float *__restrict beatenAlternative,
           const float *__restrict beatenMargins, float margin, size_t count, float *__restrict outValue,
           float *__restrict outAlternative, float *__restrict outMargins)
{
    for (size_t j = 0; j < count; ++j) {
        const float apart = beatenValue[j] - value[j];
        const bool differs = apart > kSameLuminance || apart < -kSameLuminance;
        const float through = differs ? margin : margin + beatenMargins[j];
        const bool closer = through < margins[j];
        const float other = differs ? beatenValue[j] : beatenAlternative[j];
        outValue[j] = value[j];
        outAlternative[j] = closer ? other : alternative[j];
        outMargins[j] = closer ? through : margins[j];
    }
}

} // namespace

void TrellisDemodulator::extendHistories(const Ways &ways)
{
    std::array<bool, 2 * kStates> held{};
    for (int s = 0; s < kStates; ++s)
        held[historyOf_[s]] = true;
    std::array<uint8_t, kStates> next = historyOf_;
    size_t free = 0;
    const size_t slot = static_cast<size_t>(index_) % kWindow;
    for (int s = 0; s < kStates; ++s) {
        if (!(ways.metric[s] > kUnreachable))
            continue;
        while (held[free])
            ++free;
        next[s] = static_cast<uint8_t>(free++);
        const History &source = pool_[historyOf_[ways.from[s]]];
        History &h = pool_[next[s]];
        if (ways.second[s] > kUnreachable) {
            const History &beaten = pool_[historyOf_[ways.secondFrom[s]]];
            amend(source.value.data(), source.alternative.data(), source.margin.data(), beaten.value.data(),
                  beaten.alternative.data(), beaten.margin.data(), ways.metric[s] - ways.second[s], kPadded,
                  h.value.data(), h.alternative.data(), h.margin.data());
        } else {
            h = source;
        }
        h.value[slot] = ways.value[s];
        h.alternative[slot] = ways.value[s];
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
