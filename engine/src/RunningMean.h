// Takes a slow running mean (one pole: m += a (x - m)) off a signal. The
// recurrence is unrolled over blocks of kBlock samples: each mean of a block
// comes from the mean before the block and the block's own samples, through
// weights worked out once, so that a block is a few vector operations and
// not a chain of dependent steps, one a sample.
#pragma once

#include <array>
#include <cstddef>

namespace dvd {

class RunningMean {
public:
    static constexpr size_t kBlock = 8; // two vectors of four

    // smoothing: a, the share of each sample in the mean.
    explicit RunningMean(float smoothing);

    // out[i] = in[i] less the mean up to and including in[i].
    void remove(const float *in, size_t count, float *out);

private:
    void removeBlock(const float *in, float *out);

    float smoothing_;
    std::array<float, kBlock> carried_{};                // (1 - a)^(k + 1): the mean before, in the k-th mean
    std::array<float, kBlock * kBlock> sampleWeights_{}; // [j][k]: a (1 - a)^(k - j) for k >= j, else 0
    float mean_ = 0.0f;
};

} // namespace dvd
