/*
 * Measures one block at a time using dot products. The constructor fills one row of e^{-jwn} per
 * frequency. Each push takes no more than the rest of the block, adds the samples' dot products
 * against each row from the block position onward, and adds to the sums of squares and values.
 * When a push fills the block, finishBlock divides everything by the block length into last_ and
 * clears the sums. CoherentWindow takes those finished values, undoes each bin's phase advance per
 * block, and averages the latest few in phase.
 */
#include "BinPowerMeter.h"

#include <algorithm>
#include <cmath>

#include "DotProduct.h"

namespace dvd {

BinPowerMeter::BinPowerMeter(double rate, const std::vector<double> &frequenciesHz, size_t blockLength)
    : blockLength_(std::max<size_t>(blockLength, 1)), bins_(frequenciesHz.size()),
      stride_(paddedTapCount(blockLength_)), phasorRe_(bins_ * stride_ + kDotLanes, 0.0f),
      phasorIm_(bins_ * stride_ + kDotLanes, 0.0f), sumRe_(bins_, 0.0), sumIm_(bins_, 0.0)
{
    // Each row's phase counts from n = 0 at the block's start. Entries past blockLength_, up to
    // stride_, keep the zero they were filled with.
    for (size_t k = 0; k < bins_; ++k)
        for (size_t n = 0; n < blockLength_; ++n) {
            double phase = -2.0 * M_PI * frequenciesHz[k] * static_cast<double>(n) / rate;
            phasorRe_[k * stride_ + n] = static_cast<float>(std::cos(phase));
            phasorIm_[k * stride_ + n] = static_cast<float>(std::sin(phase));
        }
    last_.value.assign(bins_, 0.0);
    last_.power.assign(bins_, 0.0);
}

size_t BinPowerMeter::push(const float *samples, size_t count)
{
    size_t n = take(count);
    for (size_t k = 0; k < bins_; ++k) {
        // Starting the row at position_ gives a stretch pushed mid-block the phasors of its own
        // sample indices. Because n never exceeds what remains, the read stays within the row.
        sumRe_[k] += dotAny(samples, &phasorRe_[k * stride_ + position_], n);
        sumIm_[k] += dotAny(samples, &phasorIm_[k * stride_ + position_], n);
    }
    for (size_t i = 0; i < n; ++i) {
        powerSum_ += samples[i] * samples[i];
        valueSum_ += samples[i];
    }
    advance(n);
    return n;
}

size_t BinPowerMeter::push(const std::complex<float> *samples, size_t count)
{
    size_t n = take(count);
    re_.resize(n);
    im_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        re_[i] = samples[i].real();
        im_[i] = samples[i].imag();
        powerSum_ += std::norm(samples[i]);
        valueSum_ += samples[i].real();
    }
    // (x + jy)(c + js) = xc - ys + j(xs + yc)
    for (size_t k = 0; k < bins_; ++k) {
        FourDots d = dot4Any(re_.data(), im_.data(), &phasorRe_[k * stride_ + position_],
                             &phasorIm_[k * stride_ + position_], n);
        sumRe_[k] += d.xa - d.yb;
        sumIm_[k] += d.xb + d.ya;
    }
    advance(n);
    return n;
}

void BinPowerMeter::advance(size_t n)
{
    position_ += n;
    // Set on every push, so it is true only straight after the block fills. A push of zero samples
    // leaves position_ below blockLength_ and clears it.
    justDone_ = position_ == blockLength_;
    if (justDone_)
        finishBlock();
}

void BinPowerMeter::finishBlock()
{
    // For example, a block of 100 samples of a unit real cosine that completes whole cycles at a
    // bin's frequency gives value 0.5, power 0.25 and meanPower 0.5.
    double n = static_cast<double>(blockLength_);
    for (size_t k = 0; k < bins_; ++k) {
        last_.value[k] = {sumRe_[k] / n, sumIm_[k] / n};
        last_.power[k] = std::norm(last_.value[k]);
        sumRe_[k] = 0.0;
        sumIm_[k] = 0.0;
    }
    last_.meanPower = powerSum_ / n;
    last_.mean = valueSum_ / n;
    powerSum_ = 0.0;
    valueSum_ = 0.0;
    position_ = 0;
}

CoherentWindow::CoherentWindow(double rate, const std::vector<double> &frequenciesHz, size_t blockLength, size_t blocks)
    : blocks_(std::max<size_t>(blocks, 1)), undo_(frequenciesHz.size(), 1.0), powers_(frequenciesHz.size(), 0.0)
{
    // A steady tone e^{jwn} gives block b the value e^{jwbL}, where L is blockLength. turn_ is
    // e^{-jwL}, so undo_ after b blocks cancels that turn.
    for (double hz : frequenciesHz)
        turn_.push_back(std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(blockLength) / rate));
}

void CoherentWindow::push(const BinPowers &block)
{
    // A steady tone's value turns by the block's phase advance from one block
    // to the next; undone, the values of a window add up.
    std::vector<std::complex<double>> aligned(turn_.size());
    for (size_t k = 0; k < turn_.size(); ++k) {
        aligned[k] = block.value[k] * undo_[k];
        undo_[k] *= turn_[k];
        // Rescaling to unit length keeps rounding from drifting undo_'s magnitude.
        undo_[k] /= std::abs(undo_[k]);
    }
    recent_.push_back(std::move(aligned));
    if (recent_.size() > blocks_)
        recent_.erase(recent_.begin());
    for (size_t k = 0; k < turn_.size(); ++k) {
        std::complex<double> sum = 0.0;
        for (const auto &values : recent_)
            sum += values[k];
        // Divides by blocks_ even before that many blocks are held. With blocks 4, the first push
        // yields a sixteenth of that block's power.
        powers_[k] = std::norm(sum / static_cast<double>(blocks_));
    }
}

} // namespace dvd
