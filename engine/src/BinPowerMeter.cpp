#include "BinPowerMeter.h"

#include <algorithm>
#include <cmath>

namespace dvd {

BinPowerMeter::BinPowerMeter(double rate, std::vector<double> frequenciesHz, size_t blockLength)
    : blockLength_(std::max<size_t>(blockLength, 1)), sums_(frequenciesHz.size())
{
    for (double hz : frequenciesHz) {
        std::vector<std::complex<float>> table(blockLength_);
        for (size_t n = 0; n < blockLength_; ++n) {
            double phase = -2.0 * M_PI * hz * static_cast<double>(n) / rate;
            table[n] = std::complex<float>(static_cast<float>(std::cos(phase)), static_cast<float>(std::sin(phase)));
        }
        phasors_.push_back(std::move(table));
    }
    last_.power.assign(frequenciesHz.size(), 0.0);
}

bool BinPowerMeter::push(std::complex<float> sample)
{
    for (size_t k = 0; k < phasors_.size(); ++k)
        sums_[k] += std::complex<double>(sample * phasors_[k][position_]);
    powerSum_ += std::norm(sample);
    valueSum_ += sample.real();
    if (++position_ < blockLength_)
        return false;
    finishBlock();
    return true;
}

void BinPowerMeter::finishBlock()
{
    double n = static_cast<double>(blockLength_);
    for (size_t k = 0; k < sums_.size(); ++k) {
        last_.power[k] = std::norm(sums_[k]) / (n * n);
        sums_[k] = 0.0;
    }
    last_.meanPower = powerSum_ / n;
    last_.mean = valueSum_ / n;
    powerSum_ = 0.0;
    valueSum_ = 0.0;
    position_ = 0;
}

}  // namespace dvd
