#include "FmDemodulator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Discriminator.h"
#include "EngineConstants.h"

namespace dvd {

FmDemodulator::FmDemodulator(double inputRate)
    : mixer_(inputRate, kCentreHz, NoiseAdaptation::kFullBandwidthHz), blanker_(inputRate),
      snr_(mixer_.outputRate(), std::pow(10.0, NoiseAdaptation::kCleanFromDb / 10.0)),
      channel_(mixer_.outputRate(), NoiseAdaptation::kFullBandwidthHz), adaptation_(NoiseAdaptation::forSnr(100.0)),
      radiansToLuminance_(static_cast<float>(mixer_.outputRate() / (2.0 * M_PI) / kShiftHz))
{
}

void FmDemodulator::Output::clear()
{
    luminance.clear();
    baseband.clear();
    plain.clear();
    spoiled.clear();
}

double FmDemodulator::delay() const
{
    return mixer_.delay() + static_cast<double>(AdaptiveChannel::kDelay + kMaxHalfWidth + kMaxMedianHalf) + 0.5;
}

void FmDemodulator::process(const float *audio, size_t count, Output &out)
{
    blanker_.process(audio, count, blanked_);
    const size_t first = out.luminance.size();
    markSpoiled(first, out);
    leaveGapsOutOfTheNoise();
    mixed_.clear();
    mixer_.process(blanked_.data(), count, mixed_);
    size_t total = mixed_.size();
    narrow_.resize(total);
    whole_.resize(total);
    // A stretch of the noise measurement at a time: the adaptation changes
    // only where one ends.
    for (size_t i = 0; i < total;) {
        size_t n = snr_.push(mixed_.data() + i, total - i);
        channel_.process(mixed_.data() + i, n, narrow_.data() + i, whole_.data() + i);
        demodulate(narrow_.data() + i, whole_.data() + i, n, out);
        i += n;
        adapt();
    }
    produced_ += static_cast<int64_t>(out.luminance.size() - first);
}

void FmDemodulator::markSpoiled(size_t first, Output &out) const
{
    // Audio sample a lies at luminance sample a / decimation + delay(). The
    // channel's window spreads a gap, but beyond the gap's own samples it
    // mostly holds the signal, its phase intact.
    const double perAudio = 1.0 / static_cast<double>(mixer_.decimation());
    const double lag = delay() - static_cast<double>(produced_) + static_cast<double>(first);
    for (const ImpulseBlanker::Span &gap : blanker_.zeroed()) {
        const double from = static_cast<double>(gap.begin) * perAudio + lag;
        const double to = static_cast<double>(gap.end - 1) * perAudio + lag;
        const ImpulseBlanker::Span span{static_cast<int64_t>(std::floor(from)),
                                        static_cast<int64_t>(std::ceil(to)) + 1};
        if (!out.spoiled.empty() && out.spoiled.back().end >= span.begin)
            out.spoiled.back().end = std::max(out.spoiled.back().end, span.end);
        else
            out.spoiled.push_back(span);
    }
}

void FmDemodulator::leaveGapsOutOfTheNoise()
{
    // A run under way when the audio ends is left out as a crash's gap; the
    // rest of it, once it ends, with the gaps the next call tells (unless it
    // turns out to be the signal's rise, whose outputs beyond are measured).
    const auto leaveOut = [this](const ImpulseBlanker::Span &gap) {
        const auto [begin, end] = mixer_.outputsTaking(gap.begin, gap.end);
        snr_.leaveOut(begin, end);
    };
    for (const ImpulseBlanker::Span &gap : blanker_.zeroed())
        leaveOut(gap);
    if (const std::optional<ImpulseBlanker::Span> run = blanker_.zeroing())
        leaveOut(*run);
}

inline std::complex<float> FmDemodulator::averageProduct(size_t centre) const
{
    // A box of 2h + 1 products, blended with the next wider one for a fractional h.
    double halfWidth = std::min(adaptation_.halfWidth, static_cast<double>(kMaxHalfWidth));
    auto whole = static_cast<size_t>(halfWidth);
    std::complex<float> sum = products_[slot(centre)];
    for (size_t k = 1; k <= whole; ++k)
        sum += products_[slot(centre - k)] + products_[slot(centre + k)];
    std::complex<float> box = sum / static_cast<float>(2 * whole + 1);
    auto part = static_cast<float>(halfWidth - static_cast<double>(whole));
    if (part <= 0.0f)
        return box;
    sum += products_[slot(centre - whole - 1)] + products_[slot(centre + whole + 1)];
    return box + part * (sum / static_cast<float>(2 * whole + 3) - box);
}

inline float FmDemodulator::luminanceOf(std::complex<float> product) const
{
    return luminanceOf(product.imag(), product.real());
}

inline float FmDemodulator::luminanceOf(float im, float re) const
{
    float value = 0.5f + fastAtan2(im, re) * radiansToLuminance_;
    value = value < kLowestLuminance ? kLowestLuminance : value;
    return kHighestLuminance < value ? kHighestLuminance : value;
}

void FmDemodulator::adapt()
{
    if (snr_.stretches() == stretchesSeen_)
        return;
    stretchesSeen_ = snr_.stretches();
    snrDb_ = 10.0 * std::log10(snr_.ratio());
    adaptation_ = NoiseAdaptation::forSnr(snrDb_);
    channel_.setBandwidth(adaptation_.bandwidthHz);
}

inline float FmDemodulator::medianLuminance(size_t centre) const
{
    auto half = static_cast<size_t>(adaptation_.medianHalf);
    if (half == 0)
        return luminance_[slot(centre)];
    std::array<float, 2 * kMaxMedianHalf + 1> window{};
    size_t n = 2 * half + 1;
    for (size_t i = 0; i < n; ++i)
        window[i] = luminance_[slot(centre - half + i)];
    std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(half),
                     window.begin() + static_cast<std::ptrdiff_t>(n));
    return window[half];
}

void FmDemodulator::demodulate(const std::complex<float> *narrow, const std::complex<float> *whole, size_t count,
                               Output &out)
{
    const size_t first = out.luminance.size();
    out.luminance.resize(first + count);
    out.baseband.resize(first + count);
    float *luminance = out.luminance.data() + first;
    std::complex<float> *baseband = out.baseband.data() + first;
    const bool wholeChannel = channel_.bandwidth() >= NoiseAdaptation::kFullBandwidthHz;
    const bool averaged = adaptation_.halfWidth > 0.0 || adaptation_.medianHalf > 0;
    out.plain.resize(first + count, wholeChannel && !averaged ? 1 : 0);
    if (!averaged) {
        demodulateClean(narrow, whole, count, luminance, baseband);
        return;
    }
    // The average is centred kMaxHalfWidth products back, the median
    // kMaxMedianHalf luminance samples further back.
    for (size_t k = 0; k < count; ++k) {
        size_t index = index_++;
        products_[slot(index)] = narrow[k] * std::conj(previous_);
        previous_ = narrow[k];
        baseband_[slot(index)] = whole[k];
        size_t centre = index - kMaxHalfWidth;
        luminance_[slot(centre)] = luminanceOf(averageProduct(centre));
        luminance[k] = medianLuminance(centre - kMaxMedianHalf);
        baseband[k] = baseband_[slot(index - kLate)];
    }
}

void FmDemodulator::demodulateClean(const std::complex<float> *narrow, const std::complex<float> *whole, size_t count,
                                    float *luminance, std::complex<float> *baseband)
{
    // Neither average nor median: each product's luminance, kLate late, a
    // block at a time (the products and angles in loops that vectorise).
    // The rings then hold the latest of it all, as sample by sample.
    if (count == 0)
        return;
    // z[k] z*[k-1] = (ac + bd) + j(bc - ad) for z[k] = a + jb, z[k-1] = c + jd.
    productRe_.resize(count);
    productIm_.resize(count);
    const std::complex<float> first = narrow[0] * std::conj(previous_);
    productRe_[0] = first.real();
    productIm_[0] = first.imag();
    const auto *z = reinterpret_cast<const float *>(narrow);
    for (size_t k = 1; k < count; ++k) {
        const float a = z[2 * k], b = z[2 * k + 1], c = z[2 * k - 2], d = z[2 * k - 1];
        productRe_[k] = a * c + b * d;
        productIm_[k] = b * c - a * d;
    }
    // The luminance of the kLate products before the block is in the ring
    // where it has been worked out (up to kMaxHalfWidth before the newest).
    blockLuminance_.resize(kLate + count);
    for (size_t j = 0; j < kLate; ++j) {
        size_t index = index_ - kLate + j;
        blockLuminance_[j] =
            index + kMaxHalfWidth < index_ ? luminance_[slot(index)] : luminanceOf(products_[slot(index)]);
    }
    float *fresh = blockLuminance_.data() + kLate;
    for (size_t k = 0; k < count; ++k)
        fresh[k] = luminanceOf(productIm_[k], productRe_[k]);
    std::copy_n(blockLuminance_.begin(), count, luminance);
    const size_t fromRing = std::min(count, kLate);
    for (size_t k = 0; k < fromRing; ++k)
        baseband[k] = baseband_[slot(index_ - kLate + k)];
    std::copy_n(whole, count - fromRing, baseband + fromRing);

    for (size_t k = count > kRing ? count - kRing : 0; k < count; ++k) {
        size_t index = index_ + k;
        products_[slot(index)] = {productRe_[k], productIm_[k]};
        baseband_[slot(index)] = whole[k];
        luminance_[slot(index)] = fresh[k];
    }
    previous_ = narrow[count - 1];
    index_ += count;
}

} // namespace dvd
