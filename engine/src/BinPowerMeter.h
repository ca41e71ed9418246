// Measures, block by block, the power of a signal at a few chosen frequencies
// (one DFT bin each) and its mean power and mean value. Takes its input a
// stretch at a time (vectorised dot products with tables of the bins'
// phasors over the block).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace dvd {

struct BinPowers {
    std::vector<std::complex<double>> value; // sum x e^{-jwn} / N for each frequency, n from the block's start
    std::vector<double> power;               // |value|^2
    double meanPower = 0.0;                  // sum |x|^2 / N
    double mean = 0.0;                       // real part, sum x / N
};

class BinPowerMeter {
public:
    // frequenciesHz may be negative (complex input). blockLength >= 1.
    BinPowerMeter(double rate, const std::vector<double> &frequenciesHz, size_t blockLength);

    // Adds samples up to the end of the block under way and returns how many
    // it took; when that completed the block, blockDone() is true (and
    // last() holds its figures) until the next call.
    size_t push(const float *samples, size_t count);
    size_t push(const std::complex<float> *samples, size_t count);

    bool blockDone() const { return justDone_; }
    const BinPowers &last() const { return last_; }
    size_t blockLength() const { return blockLength_; }
    // Samples still to come in the block under way.
    size_t remaining() const { return blockLength_ - position_; }

private:
    size_t take(size_t count) const { return std::min(count, blockLength_ - position_); }
    void accumulate(const float *re, const float *im, size_t n);
    void advance(size_t n);
    void finishBlock();

    size_t blockLength_;
    size_t bins_;
    // Phasors e^{-jwn}, bin-major: entry k * stride_ + n.
    size_t stride_;
    std::vector<float> phasorRe_;
    std::vector<float> phasorIm_;
    std::vector<double> sumRe_;
    std::vector<double> sumIm_;
    std::vector<float> re_, im_; // a stretch of complex input, split
    double powerSum_ = 0.0;
    double valueSum_ = 0.0;
    size_t position_ = 0;
    bool justDone_ = false;
    BinPowers last_;
};

// The bins' values over the latest few blocks, added in phase: a steady tone
// at a bin's frequency keeps its power, noise averages down by the number of
// blocks, and a tone that covers only part of the window (picture detail in
// part of each line) loses most of its power.
class CoherentWindow {
public:
    // The meter's frequencies, rate and block length; blocks: how many are added.
    CoherentWindow(double rate, const std::vector<double> &frequenciesHz, size_t blockLength, size_t blocks);

    // The block just done; powers() then holds the window's mean powers.
    void push(const BinPowers &block);
    const std::vector<double> &powers() const { return powers_; }

private:
    size_t blocks_;
    std::vector<std::complex<double>> turn_;                // each bin's phase advance over a block, undone
    std::vector<std::complex<double>> undo_;                // the turn undone so far (for the newest block)
    std::vector<std::vector<std::complex<double>>> recent_; // per block, oldest first
    std::vector<double> powers_;
};

} // namespace dvd
