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
    : columns_(std::max<size_t>(columns, 1)), picturePower_(columns_), noisePower_(columns_),
      smoothedPicture_(columns_), smoothedNoise_(columns_), weights_(columns_, 1.0), sums_(columns_ + 1)
{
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
    std::fill(weights_.begin(), weights_.end(), 1.0);
}

void AptNoiseFilter::learn(const float *transform, std::vector<double> &power)
{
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
    for (size_t k = 0; k < columns_; ++k)
        smoothed[k] = sums_[std::min(columns_, k + kNeighbours + 1)] - sums_[k > kNeighbours ? k - kNeighbours : 0];
}

void AptNoiseFilter::updateWeights()
{
    smoothOverFrequency(picturePower_, smoothedPicture_);
    smoothOverFrequency(noisePower_, smoothedNoise_);
    for (size_t k = 0; k < columns_; ++k) {
        const double total = smoothedPicture_[k], noise = smoothedNoise_[k];
        weights_[k] = total <= 0.0 || noise <= kCleanShare * total ? 1.0 : std::max(0.0, total - noise) / total;
    }
    weights_[0] = 1.0; // the line's mean is picture
}

void AptNoiseFilter::filter(float *columns, const float *quadrature)
{
    std::copy(quadrature, quadrature + columns_, buffer_);
    fftwf_execute(static_cast<fftwf_plan>(forward_));
    learn(buffer_, noisePower_);
    std::copy(columns, columns + columns_, buffer_);
    fftwf_execute(static_cast<fftwf_plan>(forward_));
    learn(buffer_, picturePower_);
    linesLearnt_ = std::min(linesLearnt_ + 1, kLinesLearnt);
    updateWeights();
    // The inverse of the unnormalised pair scales by 2 N.
    const float scale = 1.0f / float(2 * columns_);
    for (size_t k = 0; k < columns_; ++k)
        buffer_[k] *= float(weights_[k]) * scale;
    fftwf_execute(static_cast<fftwf_plan>(inverse_));
    std::copy(buffer_, buffer_ + columns_, columns);
}

} // namespace apt
