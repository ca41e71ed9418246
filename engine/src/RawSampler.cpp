#include "RawSampler.h"

#include <algorithm>
#include <cmath>

#include "DotProduct.h"
#include "EngineConstants.h"
#include "Kaiser.h"

namespace dvd {

namespace {
constexpr double kZeroCrossings = 4.0; // of the sinc, either side
constexpr double kBandShare = 0.97;    // of the Nyquist frequency the kernel passes
constexpr double kKaiserBeta = 5.0;

} // namespace

RawSampler::RawSampler(double inputRate, unsigned decimation) : decimation_(std::max(1u, decimation))
{
    double rawRate = kRawRate / decimation_;
    step_ = inputRate / rawRate;
    double cutoff = 0.5 * kBandShare * std::min(1.0, 1.0 / step_); // cycles per stream sample
    halfWidth_ = static_cast<int>(std::ceil(kZeroCrossings / (2.0 * cutoff)));
    taps_ = paddedTapCount(static_cast<size_t>(2 * halfWidth_));
    weights_.assign(static_cast<size_t>(kPhases + 1) * taps_, 0.0f);
    for (int phase = 0; phase <= kPhases; ++phase) {
        double fraction = static_cast<double>(phase) / kPhases;
        float *w = &weights_[static_cast<size_t>(phase) * taps_];
        double sum = 0.0;
        for (int i = 0; i < 2 * halfWidth_; ++i) {
            double x = static_cast<double>(i - halfWidth_ + 1) - fraction; // from the position
            double sinc = x == 0.0 ? 1.0 : std::sin(2.0 * M_PI * cutoff * x) / (2.0 * M_PI * cutoff * x);
            double r = std::min(1.0, std::fabs(x) / halfWidth_);
            double weight = sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
            w[i] = static_cast<float>(weight);
            sum += weight;
        }
        for (int i = 0; i < 2 * halfWidth_; ++i)
            w[i] = static_cast<float>(w[i] / sum);
    }
}

void RawSampler::beginPicture(double index)
{
    start_ = index;
    rawIndex_ = 0;
}

void RawSampler::takeOver(const RawSampler &previous)
{
    rawIndex_ = previous.rawIndex_;
    start_ = 0.0;
    start_ = previous.position() - positionOf(rawIndex_);
}

double RawSampler::positionOf(int64_t index) const
{
    // The column the painter shows this raw sample in, at the nominal slant.
    double column = std::ceil(static_cast<double>(index) / kRawPerColumn - 1e-9);
    return start_ + step_ * kRawPerColumn * (column + 0.5);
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

void RawSampler::produce(const float *view, int64_t viewFirst, size_t viewSize, int64_t upTo, float bias,
                         std::vector<uint8_t> &out)
{
    if (viewSize == 0)
        return;
    const int64_t viewEnd = viewFirst + static_cast<int64_t>(viewSize);
    for (double position = positionOf(rawIndex_); position < static_cast<double>(upTo);
         position = positionOf(++rawIndex_)) {
        auto whole = static_cast<int64_t>(std::floor(position));
        auto phase = static_cast<size_t>((position - static_cast<double>(whole)) * kPhases + 0.5);
        const float *w = &weights_[phase * taps_];
        int64_t first = whole - halfWidth_ + 1;
        float value = 0.0f;
        if (first >= viewFirst && first + static_cast<int64_t>(taps_) <= viewEnd) {
            value = dot(view + (first - viewFirst), w, taps_);
        } else { // near the view's edges its edge samples stand in
            edge_.resize(taps_);
            for (size_t i = 0; i < taps_; ++i)
                edge_[i] = view[std::clamp(first + static_cast<int64_t>(i), viewFirst, viewEnd - 1) - viewFirst];
            value = dot(edge_.data(), w, taps_);
        }
        out.push_back(luminanceByte(value - bias));
    }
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
