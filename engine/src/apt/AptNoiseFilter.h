// Takes the noise out of one channel's picture, line by line, as far as the
// picture allows: each spatial frequency of the line (a cosine transform) is
// weighed by its share of picture power, S / (S + N). The picture's power
// comes from the in-phase columns, the noise's from the quadrature columns
// of the same line, which carry the same noise and no picture; both are
// learnt over the latest lines and smoothed over neighbouring frequencies.
// Frequencies where the picture has detail above the noise keep it; where
// it has none, the noise goes. A clean signal passes unchanged.
#pragma once

#include <cstddef>
#include <vector>

namespace apt {

class AptNoiseFilter {
public:
    explicit AptNoiseFilter(size_t columns);
    ~AptNoiseFilter();
    AptNoiseFilter(const AptNoiseFilter &) = delete;
    AptNoiseFilter &operator=(const AptNoiseFilter &) = delete;

    // Filters one line's columns in place; `quadrature` holds the quadrature
    // columns of the same stretch of signal.
    void filter(float *columns, const float *quadrature);

    // Forgets what it learnt of the picture and the noise.
    void reset();

    // The weight of spatial frequency k (0 .. columns - 1, in half cycles a
    // line) as of the last line filtered.
    double weight(size_t k) const { return weights_[k]; }

private:
    void learn(const float *transform, std::vector<double> &power);
    void smoothOverFrequency(const std::vector<double> &power, std::vector<double> &smoothed);
    void updateWeights();

    size_t columns_;
    float *buffer_ = nullptr;
    void *forward_ = nullptr; // cosine transform, and its inverse
    void *inverse_ = nullptr;
    std::vector<double> picturePower_, noisePower_; // per frequency, learnt over the latest lines
    std::vector<double> smoothedPicture_, smoothedNoise_, weights_;
    std::vector<double> sums_; // running sums for the smoothing over frequency
    int linesLearnt_ = 0;
};

} // namespace apt
