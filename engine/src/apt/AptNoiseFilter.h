// Takes the noise out of one channel's picture, line by line, as far as the
// picture allows, and alike along the lines and across them. Each spatial
// frequency of the line (a cosine transform) is split into what the line
// shares with its neighbours above and below (the mean of the three) and
// where it departs from them; each part is weighed by its share of picture
// power, S / (S + N). Neighbouring lines share most of a picture and none of
// its noise, so the shared part keeps the detail along the line that the
// noise would otherwise take with it, and what is left of the noise is not
// drawn out into streaks along the line; the neighbours stand either side,
// so nothing moves up or down. The picture's power comes from the
// in-phase columns, the noise's from the quadrature columns of the same
// line, which carry the same noise and no picture; both are learnt over the
// latest lines and smoothed over neighbouring frequencies. A clean signal
// passes unchanged.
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

    // Filters one line's columns in place, given the columns of the line
    // after it; `quadrature` holds the quadrature columns of the line
    // filtered. The line before is the one filtered last (none at first).
    void filter(float *columns, const float *quadrature, const float *nextColumns);

    // Forgets what it learnt of the picture and the noise.
    void reset();

    // The weight of spatial frequency k (0 .. columns - 1, in half cycles a
    // line) in what the last line filtered shares with its neighbours.
    double weight(size_t k) const { return sharedWeights_[k]; }

private:
    // Cosine transform of `columns` into `transform`.
    void transform(const float *columns, std::vector<float> &transform);
    // The line's transform split into the part it shares with its
    // neighbours and its departure from them.
    void splitFromNeighbours();
    void learn(const float *transform, std::vector<double> &power);
    void smoothOverFrequency(const std::vector<double> &power, std::vector<double> &smoothed);
    // Weights S / (S + N) of a part whose noise is `noiseShare` of a line's.
    void updateWeights(const std::vector<double> &power, double noiseShare, std::vector<double> &weights);

    size_t columns_;
    float *buffer_ = nullptr;
    void *forward_ = nullptr; // cosine transform, and its inverse
    void *inverse_ = nullptr;
    // Transforms of the line before, the line, the line after, the
    // quadrature, and of the two parts.
    std::vector<float> previous_, line_, next_, quadrature_, shared_, departure_;
    // Per frequency, learnt over the latest lines: the power of either part
    // and of the noise in one line.
    std::vector<double> sharedPower_, departurePower_, noisePower_;
    std::vector<double> smoothedPicture_, smoothedNoise_, sharedWeights_, departureWeights_;
    std::vector<double> sums_; // running sums for the smoothing over frequency
    int linesLearnt_ = 0;
};

} // namespace apt
