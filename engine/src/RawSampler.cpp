#include "RawSampler.h"

#include <algorithm>
#include <cmath>

#include "Discriminator.h"
#include "DotProduct.h"
#include "EngineConstants.h"
#include "Kaiser.h"

namespace dvd {

namespace {
constexpr double kZeroCrossings = 4.0; // of the sinc, either side
constexpr double kBandShare = 0.97;    // of the Nyquist frequency the kernel passes
constexpr double kKaiserBeta = 5.0;
// Where one column's span ends and the next one's begins closer than this
// (in samples), they are the same place.
constexpr double kSameSpanEdge = 1e-6;

// Windowed-sinc weights passing `cutoff` (cycles a sample) for kPhases + 1
// fractional positions, `half` samples either side, each set summing to 1.
std::vector<float> interpolationWeights(double cutoff, int half, size_t stride, int phases)
{
    std::vector<float> weights(static_cast<size_t>(phases + 1) * stride, 0.0f);
    for (int phase = 0; phase <= phases; ++phase) {
        double fraction = static_cast<double>(phase) / phases;
        float *w = &weights[static_cast<size_t>(phase) * stride];
        double sum = 0.0;
        for (int i = 0; i < 2 * half; ++i) {
            double x = static_cast<double>(i - half + 1) - fraction; // from the position
            double sinc = x == 0.0 ? 1.0 : std::sin(2.0 * M_PI * cutoff * x) / (2.0 * M_PI * cutoff * x);
            double r = std::min(1.0, std::fabs(x) / half);
            double weight = sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
            w[i] = static_cast<float>(weight);
            sum += weight;
        }
        for (int i = 0; i < 2 * half; ++i)
            w[i] = static_cast<float>(w[i] / sum);
    }
    return weights;
}

// Each weight twice in a row, to weigh complex samples (real and imaginary
// parts in a row) in one dot product.
std::vector<float> doubled(const std::vector<float> &weights)
{
    std::vector<float> twice(2 * weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        twice[2 * i] = twice[2 * i + 1] = weights[i];
    return twice;
}

} // namespace

RawSampler::RawSampler(double inputRate, unsigned decimation)
    : decimation_(std::max(1u, decimation)),
      channelWeights_(doubled(interpolationWeights(0.5, kChannelHalfWidth, 2 * kChannelHalfWidth, kPhases))),
      radiansToLuminance_(static_cast<float>(inputRate / (2.0 * M_PI) / kShiftHz))
{
    double rawRate = kRawRate / decimation_;
    step_ = inputRate / rawRate;
    double cutoff = 0.5 * kBandShare * std::min(1.0, 1.0 / step_); // cycles per stream sample
    halfWidth_ = static_cast<int>(std::ceil(kZeroCrossings / (2.0 * cutoff)));
    taps_ = paddedTapCount(static_cast<size_t>(2 * halfWidth_));
    weights_ = interpolationWeights(cutoff, halfWidth_, taps_, kPhases);
}

void RawSampler::beginPicture(double index)
{
    start_ = index;
    rawIndex_ = 0;
}

void RawSampler::takeOver(const RawSampler &previous)
{
    rawIndex_ = previous.rawIndex_;
    rawPerColumn_ = previous.rawPerColumn_;
    lineScale_ = previous.lineScale_;
    start_ = 0.0;
    start_ = previous.position() - positionOf(rawIndex_);
}

void RawSampler::setRawPerColumn(double rawPerColumn)
{
    rawPerColumn_ = rawPerColumn;
}

void RawSampler::setLineScale(double scale)
{
    if (scale == lineScale_)
        return;
    const double next = position();
    lineScale_ = scale;
    start_ = 0.0;
    start_ = next - positionOf(rawIndex_);
}

double RawSampler::positionOf(int64_t index) const
{
    // The column the painter shows this raw sample in.
    double column = std::ceil(static_cast<double>(index) / rawPerColumn_ - 1e-9);
    return start_ + step() * rawPerColumn_ * (column + 0.5);
}

unsigned RawSampler::decimationForLpm(int64_t lpm)
{
    switch (lpm) {
    case 120:
        return 1;
    case 60:
        return 2;
    default:
        return 0;
    }
}

void RawSampler::produce(const View &view, int64_t upTo, float bias, std::vector<uint8_t> &out)
{
    if (view.size == 0)
        return;
    // Each raw sample's channel turn over its column, or its luminance
    // interpolated where the channel is not plain there; then the turns'
    // angles, in a loop that vectorises.
    turnRe_.clear();
    turnIm_.clear();
    values_.clear();
    spanned_.clear();
    for (double position = positionOf(rawIndex_); position < static_cast<double>(upTo);
         position = positionOf(++rawIndex_)) {
        std::complex<float> turn{1.0f, 0.0f};
        const bool spanned = spanTurn(view, position, turn);
        turnRe_.push_back(turn.real());
        turnIm_.push_back(turn.imag());
        values_.push_back(spanned ? 0.0f : interpolated(view, position));
        spanned_.push_back(spanned ? 1 : 0);
    }
    const float perRadian = radiansToLuminance_;
    const auto span = static_cast<float>(step() * rawPerColumn_);
    for (size_t i = 0; i < values_.size(); ++i) {
        float mean = 0.5f + fastAtan2(turnIm_[i], turnRe_[i]) * perRadian / span;
        mean = mean < kLowestLuminance ? kLowestLuminance : mean;
        mean = kHighestLuminance < mean ? kHighestLuminance : mean;
        values_[i] = spanned_[i] != 0 ? mean : values_[i];
    }
    for (float value : values_)
        out.push_back(luminanceByte(value - bias));
}

float RawSampler::interpolated(const View &view, double position)
{
    const int64_t viewEnd = view.first + static_cast<int64_t>(view.size);
    auto whole = static_cast<int64_t>(std::floor(position));
    auto phase = static_cast<size_t>((position - static_cast<double>(whole)) * kPhases + 0.5);
    const float *w = &weights_[phase * taps_];
    int64_t first = whole - halfWidth_ + 1;
    if (first >= view.first && first + static_cast<int64_t>(taps_) <= viewEnd)
        return dot(view.luminance + (first - view.first), w, taps_);
    // Near the view's edges its edge samples stand in.
    edge_.resize(taps_);
    for (size_t i = 0; i < taps_; ++i)
        edge_[i] = view.luminance[std::clamp(first + static_cast<int64_t>(i), view.first, viewEnd - 1) - view.first];
    return dot(edge_.data(), w, taps_);
}

bool RawSampler::spanTurn(const View &view, double position, std::complex<float> &turn)
{
    if (view.baseband == nullptr || view.plain == nullptr)
        return false;
    // The luminance read at `position` is the phase step into the channel
    // sample there from the one before: its span is centred half a sample
    // earlier in the channel.
    const double span = step() * rawPerColumn_;
    const double from = position - 0.5 - 0.5 * span;
    const double to = from + span;
    const auto firstRead = static_cast<int64_t>(std::floor(from)) - kChannelHalfWidth + 1;
    const auto lastRead = static_cast<int64_t>(std::floor(to)) + kChannelHalfWidth;
    if (firstRead < view.first || lastRead >= view.first + static_cast<int64_t>(view.size))
        return false;
    for (auto i = static_cast<int64_t>(std::floor(from)); i <= static_cast<int64_t>(std::ceil(to)); ++i)
        if (view.plain[i - view.first] == 0)
            return false;
    // A column mostly begins where the one before ended: its channel there is
    // known (the two places, worked out apart, may differ in their last bits).
    const std::complex<float> atFrom =
        std::fabs(from - spanEnd_) < kSameSpanEdge ? spanEndChannel_ : basebandAt(view, from);
    spanEnd_ = to;
    spanEndChannel_ = basebandAt(view, to);
    turn = spanEndChannel_ * std::conj(atFrom);
    return true;
}

std::complex<float> RawSampler::basebandAt(const View &view, double position) const
{
    auto whole = static_cast<int64_t>(std::floor(position));
    auto phase = static_cast<size_t>((position - static_cast<double>(whole)) * kPhases + 0.5);
    const float *w = &channelWeights_[phase * 4 * kChannelHalfWidth];
    const std::complex<float> *z = view.baseband + (whole - kChannelHalfWidth + 1 - view.first);
    return dotComplex(z, w, 2 * kChannelHalfWidth);
}

uint8_t luminanceByte(float luminance)
{
    float scaled = luminance * 255.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace dvd
