#include "VerticalSmoother.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dvd {

namespace {
// The most a sample moves towards the line before: with it a flat area
// averages the noise of about (1 + k) / (1 - k) lines.
constexpr float kMostWeight = 0.8f;
// Samples (this one and those before) whose mean difference from the line
// before decides the weight.
constexpr int64_t kWindow = 9;
// The weight halves where the window's mean difference reaches this many
// times the noise's standard deviation.
constexpr double kAgreement = 1.0;
// The noise's variance is learnt over about this many samples, each
// difference limited to a few times the noise so that the picture's own
// changes count little.
constexpr double kNoiseSamples = 4000.0;
constexpr double kNoiseClip = 9.0;
constexpr double kFirstNoise = 1e-4;
} // namespace

VerticalSmoother::VerticalSmoother(double maxLineSamples)
    : mask_(std::bit_ceil(static_cast<size_t>(maxLineSamples) + kWindow + 2 * LineLag::kTaps) - 1)
{
    input_.assign(mask_ + 1, 0.0f);
    output_.assign(mask_ + 1, 0.0f);
    smoothedBefore_.assign(mask_ + 1, 0.0f);
}

void VerticalSmoother::setLineLength(double samples)
{
    samples = std::clamp(samples, static_cast<double>(kWindow + LineLag::kTaps),
                         static_cast<double>(mask_ - kWindow - LineLag::kTaps));
    if (std::fabs(samples - line_.samples()) < 1e-6)
        return;
    // A slant change: the lines before still hold nearly where they were.
    const bool first = line_.samples() <= 0.0;
    line_.set(samples);
    if (first)
        reset();
}

void VerticalSmoother::reset()
{
    seen_ = 0;
    noise_ = kFirstNoise;
    difference_ = 0.0;
}

void VerticalSmoother::process(float *luminance, size_t count)
{
    if (line_.samples() <= 0.0)
        return;
    const auto lineWhole = static_cast<int64_t>(std::ceil(line_.samples())) + LineLag::kTaps;
    for (size_t k = 0; k < count; ++k, ++index_, ++seen_) {
        const float in = luminance[k];
        input_[slot(index_)] = in;
        output_[slot(index_)] = in;
        if (seen_ < lineWhole) // no line before yet
            continue;
        // The noise: two lines' noise in each difference of the unsmoothed lines.
        const double raw = in - line_.read(input_, mask_, index_);
        noise_ += (std::min(raw * raw, kNoiseClip * 2.0 * noise_) / 2.0 - noise_) / kNoiseSamples;

        // The window's mean difference from the smoothed line before.
        const float smoothedBefore = line_.read(output_, mask_, index_);
        smoothedBefore_[slot(index_)] = smoothedBefore;
        difference_ += in - smoothedBefore;
        if (seen_ < lineWhole + kWindow)
            continue;
        const int64_t leaving = index_ - kWindow;
        difference_ -= input_[slot(leaving)] - smoothedBefore_[slot(leaving)];
        // The window's mean, or this sample's own difference where that is
        // larger than the window can show yet (the first samples past a
        // change along the line).
        const double mean = difference_ / static_cast<double>(kWindow);
        const double own = in - smoothedBefore;
        const double disagreement = std::max(mean * mean, own * own / (2.0 * static_cast<double>(kWindow)));
        const double scale = kAgreement * kAgreement * noise_;
        const double agreement = scale + disagreement > 0.0 ? scale / (scale + disagreement) : 1.0;
        const float out = in + kMostWeight * static_cast<float>(agreement) * (smoothedBefore - in);
        output_[slot(index_)] = out;
        luminance[k] = out;
    }
}

} // namespace dvd
