#include "BinPowerMeter.h"

#include <algorithm>
#include <cmath>

namespace dvd {

BinPowerMeter::BinPowerMeter(double rate, const std::vector<double> &frequenciesHz, size_t blockLength)
    : blockLength_(std::max<size_t>(blockLength, 1)), bins_(frequenciesHz.size()), phasorRe_(blockLength_ * bins_),
      phasorIm_(blockLength_ * bins_), sumRe_(bins_, 0.0f), sumIm_(bins_, 0.0f)
{
    for (size_t n = 0; n < blockLength_; ++n)
        for (size_t k = 0; k < bins_; ++k) {
            double phase = -2.0 * M_PI * frequenciesHz[k] * static_cast<double>(n) / rate;
            phasorRe_[n * bins_ + k] = static_cast<float>(std::cos(phase));
            phasorIm_[n * bins_ + k] = static_cast<float>(std::sin(phase));
        }
    last_.power.assign(bins_, 0.0);
}

bool BinPowerMeter::push(std::complex<float> sample)
{
    const float *re = &phasorRe_[position_ * bins_];
    const float *im = &phasorIm_[position_ * bins_];
    float x = sample.real(), y = sample.imag();
    for (size_t k = 0; k < bins_; ++k) {
        sumRe_[k] += x * re[k] - y * im[k];
        sumIm_[k] += x * im[k] + y * re[k];
    }
    powerSum_ += x * x + y * y;
    valueSum_ += x;
    return advance();
}

bool BinPowerMeter::push(float sample)
{
    const float *re = &phasorRe_[position_ * bins_];
    const float *im = &phasorIm_[position_ * bins_];
    for (size_t k = 0; k < bins_; ++k) {
        sumRe_[k] += sample * re[k];
        sumIm_[k] += sample * im[k];
    }
    powerSum_ += sample * sample;
    valueSum_ += sample;
    return advance();
}

bool BinPowerMeter::advance()
{
    if (++position_ < blockLength_)
        return false;
    finishBlock();
    return true;
}

void BinPowerMeter::finishBlock()
{
    double n = static_cast<double>(blockLength_);
    for (size_t k = 0; k < bins_; ++k) {
        double re = sumRe_[k], im = sumIm_[k];
        last_.power[k] = (re * re + im * im) / (n * n);
        sumRe_[k] = 0.0f;
        sumIm_[k] = 0.0f;
    }
    last_.meanPower = powerSum_ / n;
    last_.mean = valueSum_ / n;
    powerSum_ = 0.0;
    valueSum_ = 0.0;
    position_ = 0;
}

} // namespace dvd
