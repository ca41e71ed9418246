// Reads a ring of samples a line back, where a line is a fractional number
// of samples: an 8-tap windowed sinc, whose weights are the same for every
// read, so that fine detail (down to two samples a cycle) comes back nearly
// whole from the line before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvd {

class LineLag {
public:
    static constexpr int kTaps = 8;

    // The lag in samples (at least kTaps / 2).
    void set(double samples);
    double samples() const { return samples_; }

    // The ring's value at index - samples(); the ring is a power of two
    // long (mask = its length - 1) and holds the samples before `index`.
    float read(const std::vector<float> &ring, size_t mask, int64_t index) const
    {
        return weighed([&](int64_t i) { return ring[static_cast<size_t>(i) & mask]; }, index);
    }
    // samples[index - samples()], where samples holds reachBack() samples before index.
    float read(const float *samples, int64_t index) const
    {
        return weighed([&](int64_t i) { return samples[i]; }, index);
    }
    int64_t reachBack() const { return whole_ + kTaps / 2; }

private:
    template <typename At> float weighed(At at, int64_t index) const
    {
        float sum = 0.0f;
        const int64_t first = index - reachBack();
        for (int i = 0; i < kTaps; ++i)
            sum += weights_[static_cast<size_t>(i)] * at(first + i);
        return sum;
    }

    double samples_ = 0.0;
    int64_t whole_ = 0;
    std::array<float, kTaps> weights_{};
};

} // namespace dvd
