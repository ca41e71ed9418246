// Measures, block by block, the power of a signal at a few chosen frequencies
// (one DFT bin each) and its mean power and mean value.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace dvd {

struct BinPowers {
    std::vector<double> power; // |sum x e^{-jwn}|^2 / N^2 for each frequency
    double meanPower = 0.0;    // sum |x|^2 / N
    double mean = 0.0;         // real part, sum x / N
};

class BinPowerMeter {
public:
    // frequenciesHz may be negative (complex input). blockLength >= 1.
    BinPowerMeter(double rate, const std::vector<double> &frequenciesHz, size_t blockLength);

    // Adds one sample; returns true when it completed a block (see last()).
    bool push(std::complex<float> sample);
    bool push(float sample);

    const BinPowers &last() const { return last_; }
    size_t blockLength() const { return blockLength_; }

private:
    bool advance();
    void finishBlock();

    size_t blockLength_;
    size_t bins_;
    // Phasors e^{-jwn}, sample-major: entry n * bins_ + k.
    std::vector<float> phasorRe_;
    std::vector<float> phasorIm_;
    std::vector<float> sumRe_;
    std::vector<float> sumIm_;
    double powerSum_ = 0.0;
    double valueSum_ = 0.0;
    size_t position_ = 0;
    BinPowers last_;
};

} // namespace dvd
