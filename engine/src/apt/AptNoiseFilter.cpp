/*
 * Filters one line per call: the quadrature columns, the line and the next line are
 * cosine-transformed into member buffers, the line is split against its neighbours, and the powers
 * of both parts and of the noise are learnt and smoothed into weights. The weighted parts then go
 * back through the inverse transform into the caller's columns. Between calls the filter keeps
 * only the line's own transform (as the next call's line before), the learnt powers, the weights
 * and the count of lines learnt.
 */
#include "AptNoiseFilter.h"

#include "FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>

namespace apt {

namespace {

constexpr int kLinesLearnt = 16;     // the power's memory, in lines (8 seconds)
constexpr size_t kNeighbours = 4;    // frequencies either side the power is smoothed over
constexpr double kCleanShare = 1e-6; // noise below this share of the power: the weight is 1

fftwf_plan planFor(size_t columns, float *buffer, fftwf_r2r_kind kind)
{
    return fftwf_plan_r2r_1d(int(columns), buffer, buffer, kind, FFTW_ESTIMATE);
}

} // namespace

AptNoiseFilter::AptNoiseFilter(size_t columns)
    : columns_(std::max<size_t>(columns, 1)), previous_(columns_), line_(columns_), next_(columns_),
      quadrature_(columns_), shared_(columns_), departure_(columns_), sharedPower_(columns_), departurePower_(columns_),
      noisePower_(columns_), smoothedPicture_(columns_), smoothedNoise_(columns_), sharedWeights_(columns_, 1.0),
      departureWeights_(columns_, 1.0), sums_(columns_ + 1)
{
    // Plans are made and destroyed under the engine's shared FFTW planner lock. Both plans work in
    // place on buffer_, so every transform goes through that one buffer.
    std::lock_guard lock(dvd::fftwPlannerMutex());
    buffer_ = fftwf_alloc_real(columns_);
    forward_ = planFor(columns_, buffer_, FFTW_REDFT10);
    inverse_ = planFor(columns_, buffer_, FFTW_REDFT01);
}

AptNoiseFilter::~AptNoiseFilter()
{
    std::lock_guard lock(dvd::fftwPlannerMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
    fftwf_free(buffer_);
}

void AptNoiseFilter::reset()
{
    linesLearnt_ = 0;
    std::fill(sharedWeights_.begin(), sharedWeights_.end(), 1.0);
    std::fill(departureWeights_.begin(), departureWeights_.end(), 1.0);
}

void AptNoiseFilter::learn(const float *transform, std::vector<double> &power)
{
    // The first line sets the power outright, and then the share is 1/2, 1/3 and so on, a plain
    // mean, up to the 16th line; after that each line moves the power by 1/16.
    const double share = 1.0 / std::min(linesLearnt_ + 1, kLinesLearnt);
    for (size_t k = 0; k < columns_; ++k) {
        const double p = double(transform[k]) * transform[k];
        power[k] = linesLearnt_ == 0 ? p : power[k] + share * (p - power[k]);
    }
}

void AptNoiseFilter::smoothOverFrequency(const std::vector<double> &power, std::vector<double> &smoothed)
{
    // Summed over the neighbouring frequencies (the ratio of two sums is what
    // counts), from running sums.
    for (size_t k = 0; k < columns_; ++k)
        sums_[k + 1] = sums_[k] + power[k];
    // The window is clipped at both ends: k = 0 sums bins 0..4 and k = 10 sums bins 6..14.
    for (size_t k = 0; k < columns_; ++k)
        smoothed[k] = sums_[std::min(columns_, k + kNeighbours + 1)] - sums_[k > kNeighbours ? k - kNeighbours : 0];
}

void AptNoiseFilter::updateWeights(const std::vector<double> &power, double noiseShare, std::vector<double> &weights)
{
    smoothOverFrequency(power, smoothedPicture_);
    for (size_t k = 0; k < columns_; ++k) {
        const double total = smoothedPicture_[k], noise = noiseShare * smoothedNoise_[k];
        // Total is the picture part's power, noise included, so (total - noise) / total is S / (S
        // + N), clamped at 0 where the noise estimate exceeds it.
        weights[k] = total <= 0.0 || noise <= kCleanShare * total ? 1.0 : std::max(0.0, total - noise) / total;
    }
    weights[0] = 1.0; // the line's mean is picture
}

void AptNoiseFilter::transform(const float *columns, std::vector<float> &transform)
{
    std::copy(columns, columns + columns_, buffer_);
    fftwf_execute(static_cast<fftwf_plan>(forward_));
    std::copy(buffer_, buffer_ + columns_, transform.begin());
}

void AptNoiseFilter::splitFromNeighbours()
{
    // With no line before (at the start or after reset), the line stands in for it, so the mean
    // weighs it twice.
    if (linesLearnt_ == 0)
        previous_ = line_;
    for (size_t k = 0; k < columns_; ++k) {
        shared_[k] = (previous_[k] + line_[k] + next_[k]) / 3.0f;
        departure_[k] = line_[k] - shared_[k];
    }
    // After the swap previous_ holds this line's transform for the next call; line_ is overwritten
    // by the next transform.
    previous_.swap(line_);
}

void AptNoiseFilter::filter(float *columns, const float *quadrature, const float *nextColumns)
{
    transform(quadrature, quadrature_);
    learn(quadrature_.data(), noisePower_);
    transform(columns, line_);
    transform(nextColumns, next_);
    splitFromNeighbours();
    learn(shared_.data(), sharedPower_);
    learn(departure_.data(), departurePower_);
    // The count goes up only after both parts have learnt, so each learn call sees the same count
    // within one line.
    linesLearnt_ = std::min(linesLearnt_ + 1, kLinesLearnt);
    smoothOverFrequency(noisePower_, smoothedNoise_);
    // Of a line's noise power, the mean of three lines holds a third and the
    // departure from it two thirds.
    updateWeights(sharedPower_, 1.0 / 3.0, sharedWeights_);
    updateWeights(departurePower_, 2.0 / 3.0, departureWeights_);
    // The inverse of the unnormalised pair scales by 2 N.
    const float scale = 1.0f / float(2 * columns_);
    for (size_t k = 0; k < columns_; ++k)
        buffer_[k] = (float(sharedWeights_[k]) * shared_[k] + float(departureWeights_[k]) * departure_[k]) * scale;
    fftwf_execute(static_cast<fftwf_plan>(inverse_));
    std::copy(buffer_, buffer_ + columns_, columns);
}

} // namespace apt
