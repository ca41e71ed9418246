#include "ImpulseBlanker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "DotProduct.h"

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
// Less than 1 by far more than the rounding of a block's levels.
constexpr float kRoundingMargin = 0.999f;
// Zeroed from the first sample flagged to this long after the last (the
// burst's weaker samples between and after).
constexpr double kGuardSeconds = 0.0006;
// Zeroed longer than this in a row: the signal's own level.
constexpr double kLongestCrashSeconds = 0.008;

using detail::load;
using detail::Quad;
typedef int32_t Flags __attribute__((vector_size(4 * sizeof(int32_t))));

float smoothingOver(double seconds, double rate)
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

int64_t samplesIn(double seconds, double rate)
{
    return static_cast<int64_t>(std::ceil(seconds * rate));
}

bool anyFlagged(Flags flags)
{
    uint64_t halves[2];
    std::memcpy(halves, &flags, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

ImpulseBlanker::BlockMean::BlockMean(float smoothing) : smoothing_(smoothing)
{
    const double keep = 1.0 - static_cast<double>(smoothing);
    for (size_t k = 0; k < kBlock; ++k) {
        carried_[k] = static_cast<float>(std::pow(keep, static_cast<double>(k)));
        for (size_t j = 0; j < k; ++j)
            weights_[j * kBlock + k] = static_cast<float>(smoothing * std::pow(keep, static_cast<double>(k - 1 - j)));
        endWeights_[k] = static_cast<float>(smoothing * std::pow(keep, static_cast<double>(kBlock - 1 - k)));
    }
    endCarried_ = static_cast<float>(std::pow(keep, static_cast<double>(kBlock)));
}

// The start comes in last: a block's mean waits on the one before it for a
// product and a sum only.
std::array<float, ImpulseBlanker::kBlock> ImpulseBlanker::BlockMean::before(float start, const float *x) const
{
    Quad low = {}, high = {};
    for (size_t j = 0; j + 1 < kBlock; ++j) {
        low += load(&weights_[j * kBlock]) * x[j];
        high += load(&weights_[j * kBlock + 4]) * x[j];
    }
    low += load(carried_.data()) * start;
    high += load(carried_.data() + 4) * start;
    std::array<float, kBlock> means;
    std::memcpy(means.data(), &low, sizeof low);
    std::memcpy(means.data() + 4, &high, sizeof high);
    return means;
}

float ImpulseBlanker::BlockMean::after(float start, const float *x) const
{
    return dot(x, endWeights_.data(), kBlock) + endCarried_ * start;
}

ImpulseBlanker::ImpulseBlanker(double rate)
    : power_(smoothingOver(kPowerSeconds, rate)), recentPower_(smoothingOver(kRecentSeconds, rate)),
      guard_(samplesIn(kGuardSeconds, rate)), longest_(samplesIn(kLongestCrashSeconds, rate))
{
}

void ImpulseBlanker::process(const float *audio, size_t count, std::vector<float> &out)
{
    out.assign(audio, audio + count);
    zeroed_.clear();
    for (size_t done = 0; done < count;) {
        const size_t from = filled_, take = std::min(kBlock - from, count - done);
        for (size_t k = 0; k < take; ++k)
            samplePowers_[from + k] = audio[done + k] * audio[done + k];
        filled_ += take;
        for (size_t k = followedBlock_ ? firstCrash(from) : from; k < filled_; ++k)
            out[done + k - from] = blanked(audio[done + k - from], k);
        done += take;
        if (filled_ == kBlock)
            endBlock();
    }
}

std::optional<ImpulseBlanker::Span> ImpulseBlanker::zeroing() const
{
    if (zeroedRun_ == 0)
        return std::nullopt;
    return run_;
}

// In a followed block: the first crash among its samples from `from` on
// (filled_ if none), the level before it taken up if there is one.
size_t ImpulseBlanker::firstCrash(size_t from)
{
    const size_t k = quietBlock() ? filled_ : firstFlagged(from);
    if (k > from)
        endRun();
    return k;
}

// The level before any of a block's samples is at least the share of its
// level at the start that it keeps: a block with no sample far above that
// (kept a little lower, for rounding) holds no crash. Most blocks show it so,
// without the level before each sample; a level too small to be rounded to
// within a share of itself is not told so.
bool ImpulseBlanker::quietBlock() const
{
    const Quad least = Quad{} + kCrashToPower * kRoundingMargin * power_.leastCarried() * level_;
    return least[0] >= std::numeric_limits<float>::min() &&
        !anyFlagged((load(samplePowers_.data()) > least) | (load(samplePowers_.data() + 4) > least));
}

size_t ImpulseBlanker::firstFlagged(size_t from)
{
    const std::array<float, kBlock> levels = power_.before(level_, samplePowers_.data());
    Flags halves[2];
    for (size_t half = 0; half < 2; ++half) {
        const Quad level = load(levels.data() + 4 * half);
        halves[half] = (level > Quad{}) & (load(samplePowers_.data() + 4 * half) > level * kCrashToPower);
    }
    if (!anyFlagged(halves[0] | halves[1]))
        return filled_;
    size_t k = from;
    while (halves[k / 4][k % 4] == 0)
        ++k;
    followedBlock_ = false;
    level_ = levels[k];
    return k;
}

// The k-th sample of the block, taken alone.
float ImpulseBlanker::blanked(float sample, size_t k)
{
    const float power = samplePowers_[k];
    return level_ > 0.0f && power > kCrashToPower * level_ ? zeroFlagged(k) : followed(sample, power, k);
}

void ImpulseBlanker::endBlock()
{
    if (followedBlock_)
        level_ = power_.after(level_, samplePowers_.data());
    recentLevel_ = recentPower_.after(recentLevel_, samplePowers_.data());
    samplePowers_.fill(0.0f);
    filled_ = 0;
    blockStart_ += static_cast<int64_t>(kBlock);
    followedBlock_ = level_ > 0.0f && zeroFor_ == 0;
}

float ImpulseBlanker::zeroFlagged(size_t k)
{
    zeroFor_ = guard_;
    return zeroed(k);
}

float ImpulseBlanker::followed(float sample, float power, size_t k)
{
    if (zeroFor_ > 0) {
        --zeroFor_;
        return zeroed(k);
    }
    endRun();
    level_ = level_ > 0.0f ? level_ + power_.smoothing() * (power - level_) : power;
    return sample;
}

float ImpulseBlanker::zeroed(size_t k)
{
    if (++zeroedRun_ > longest_) {
        // No crash lasts this long: the signal rose (its samples zeroed are no crash's).
        level_ = recentPowerAfter(k);
        zeroFor_ = 0;
        zeroedRun_ = 0;
        return 0.0f;
    }
    const int64_t at = blockStart_ + static_cast<int64_t>(k);
    run_ = zeroedRun_ == 1 ? Span{at, at + 1} : Span{run_.begin, at + 1};
    return 0.0f;
}

void ImpulseBlanker::endRun()
{
    if (zeroedRun_ > 0)
        zeroed_.push_back(run_);
    zeroedRun_ = 0;
}

float ImpulseBlanker::recentPowerAfter(size_t k) const
{
    return k + 1 < kBlock ? recentPower_.before(recentLevel_, samplePowers_.data())[k + 1]
                          : recentPower_.after(recentLevel_, samplePowers_.data());
}

} // namespace dvd
