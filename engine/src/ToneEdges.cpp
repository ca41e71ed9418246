#include "ToneEdges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace dvd {

namespace {
constexpr double kMeasureSeconds = 0.5; // of the tone, beside the searched stretch
} // namespace

ToneEdges::ToneEdges(double rate, double historySeconds)
    : rate_(rate), ring_(std::bit_ceil(static_cast<size_t>(std::max(1.0, std::ceil(rate * historySeconds))))),
      mask_(ring_.size() - 1)
{
}

void ToneEdges::startAt(int64_t first)
{
    if (first != next_)
        validFrom_ = first;
}

void ToneEdges::push(const std::complex<float> *samples, size_t count, int64_t first)
{
    startAt(first);
    for (size_t i = 0; i < count; ++i)
        ring_[static_cast<size_t>(first + static_cast<int64_t>(i)) & mask_] = samples[i];
    next_ = first + static_cast<int64_t>(count);
}

void ToneEdges::push(const float *samples, size_t count, int64_t first)
{
    startAt(first);
    for (size_t i = 0; i < count; ++i)
        ring_[static_cast<size_t>(first + static_cast<int64_t>(i)) & mask_] = {samples[i], 0.0f};
    next_ = first + static_cast<int64_t>(count);
}

int64_t ToneEdges::begin(int64_t coarse, double hz, double maxOffsetHz, double searchSeconds) const
{
    const auto search = static_cast<int64_t>(searchSeconds * rate_);
    const int64_t toneFrom = coarse + search;
    Span span{coarse - search, toneFrom, toneFrom, toneFrom + static_cast<int64_t>(kMeasureSeconds * rate_)};
    return find(span, true, coarse, hz, maxOffsetHz);
}

int64_t ToneEdges::end(int64_t coarse, double hz, double maxOffsetHz, double searchSeconds) const
{
    const auto search = static_cast<int64_t>(searchSeconds * rate_);
    const int64_t toneTo = coarse - search;
    Span span{toneTo, coarse + search, toneTo - static_cast<int64_t>(kMeasureSeconds * rate_), toneTo};
    return find(span, false, coarse, hz, maxOffsetHz);
}

bool ToneEdges::kept(const Span &span) const
{
    const int64_t oldest = std::max(validFrom_, next_ - static_cast<int64_t>(ring_.size()));
    return std::min(span.searchFrom, span.toneFrom) >= oldest && std::max(span.searchTo, span.toneTo) <= next_;
}

int64_t ToneEdges::find(const Span &span, bool rising, int64_t coarse, double hz, double maxOffsetHz) const
{
    if (!kept(span))
        return coarse;
    const std::complex<double> average = mean(span);
    if (maxOffsetHz > 0.0)
        hz = strongestFrequency(span, average, hz, maxOffsetHz);
    const std::complex<double> tone = phasor(span, average, hz);
    const double amplitude = std::abs(tone);
    if (amplitude <= 0.0)
        return coarse;
    const std::complex<double> unit = std::conj(tone) / amplitude;
    const double w = 2.0 * M_PI * hz / rate_;
    auto excess = [&](int64_t n) {
        std::complex<double> down = std::polar(1.0, -w * static_cast<double>(n));
        return std::real((std::complex<double>(at(n)) - average) * down * unit) - 0.5 * amplitude;
    };

    // Change point: the edge of the stretch next to the measured tone whose
    // projection on the tone exceeds half the tone's amplitude by the most.
    double sum = 0.0, best = 0.0;
    if (rising) {
        int64_t edge = span.searchTo;
        for (int64_t n = span.searchTo - 1; n >= span.searchFrom; --n)
            if ((sum += excess(n)) > best) {
                best = sum;
                edge = n;
            }
        return edge;
    }
    int64_t edge = span.searchFrom;
    for (int64_t n = span.searchFrom; n < span.searchTo; ++n)
        if ((sum += excess(n)) > best) {
            best = sum;
            edge = n + 1;
        }
    return edge;
}

std::complex<double> ToneEdges::mean(const Span &span) const
{
    std::complex<double> sum = 0.0;
    for (int64_t n = span.toneFrom; n < span.toneTo; ++n)
        sum += std::complex<double>(at(n));
    return sum / static_cast<double>(span.toneTo - span.toneFrom);
}

std::complex<double> ToneEdges::phasor(const Span &span, std::complex<double> mean, double hz) const
{
    const double w = 2.0 * M_PI * hz / rate_;
    std::complex<double> sum = 0.0;
    for (int64_t n = span.toneFrom; n < span.toneTo; ++n)
        sum += (std::complex<double>(at(n)) - mean) * std::polar(1.0, -w * static_cast<double>(n));
    return sum / static_cast<double>(span.toneTo - span.toneFrom);
}

double ToneEdges::strongestFrequency(const Span &span, std::complex<double> mean, double hz, double maxOffsetHz) const
{
    // A grid of 1 Hz, then one of 1/8 Hz around its best: half a second of
    // tone loses little of its amplitude 1/16 Hz off.
    double best = hz;
    for (auto [step, reach] : {std::pair{1.0, maxOffsetHz}, std::pair{0.125, 1.0}}) {
        double centre = best, strongest = -1.0;
        for (double f = centre - reach; f <= centre + reach + 1e-9; f += step) {
            double amplitude = std::abs(phasor(span, mean, f));
            if (amplitude > strongest) {
                strongest = amplitude;
                best = f;
            }
        }
    }
    return best;
}

} // namespace dvd
