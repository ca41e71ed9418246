#include "ToneEdges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace dvd {

namespace {
// The stretches either side of a step's search where its levels are measured.
constexpr double kRiseBeforeSeconds = 0.25;
constexpr double kRiseAfterSeconds = 0.1;
// A step shows plainly where the strongest the tone holds is this many times
// its level where it is not, the power just on its loud side at least
// kStepLoud times the level halfway, and that just on its quiet side at most
// kStepQuiet times the level where it is not or the level halfway over
// kStepLoud (a fade that brings the tone up or takes it down slowly does
// not step so).
constexpr double kPlainStep = 10.0;
constexpr double kStepLoud = 2.0;
constexpr double kStepQuiet = 3.0;
// The rate of the sums the coarse frequency search takes, over the furthest
// offset it searches.
constexpr double kGroupRateToOffset = 4.0;
// e^(-j w n) for n = first, first + 1, ...: a turn by a step a sample in
// place of a sine and a cosine a sample (the frequency search takes a few
// hundred phasors), set to its exact phase again every so often against
// rounding.
class Oscillator {
public:
    Oscillator(double w, int64_t first) : w_(w), step_(std::polar(1.0, -w)), next_(first) { }
    std::complex<double> next()
    {
        if (sinceExact_++ % kExactEvery == 0)
            value_ = std::polar(1.0, -w_ * static_cast<double>(next_));
        else
            value_ *= step_;
        ++next_;
        return value_;
    }

private:
    static constexpr int64_t kExactEvery = 256;
    double w_;
    std::complex<double> step_;
    std::complex<double> value_ = 0.0;
    int64_t next_;
    int64_t sinceExact_ = 0;
};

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

int64_t ToneEdges::end(int64_t coarse, double hz, double maxOffsetHz, double searchSeconds, double measureSeconds) const
{
    const auto search = static_cast<int64_t>(searchSeconds * rate_);
    const int64_t toneTo = coarse - search;
    Span span{toneTo, coarse + search, toneTo - static_cast<int64_t>(measureSeconds * rate_), toneTo};
    return find(span, false, coarse, hz, maxOffsetHz);
}

bool ToneEdges::kept(const Span &span) const
{
    return kept(std::min(span.searchFrom, span.toneFrom), std::max(span.searchTo, span.toneTo));
}

bool ToneEdges::kept(int64_t from, int64_t to) const
{
    const int64_t oldest = std::max(validFrom_, next_ - static_cast<int64_t>(ring_.size()));
    return from >= oldest && to <= next_;
}

std::optional<ToneEdges::Strengths> ToneEdges::strengthsAround(int64_t at, double hz, int64_t window) const
{
    return strengthsAgainst(at, hz, window, at - static_cast<int64_t>(kMeasureSeconds * rate_));
}

std::optional<ToneEdges::Strengths> ToneEdges::strengthsAroundOnset(int64_t at, double hz, int64_t window) const
{
    return strengthsAgainst(at, hz, window, at);
}

std::optional<ToneEdges::Strengths> ToneEdges::strengthsAgainst(int64_t at, double hz, int64_t window,
                                                                int64_t typicalFrom) const
{
    const int64_t typicalTo = typicalFrom + static_cast<int64_t>(kMeasureSeconds * rate_);
    if (window <= 0 || !kept(std::min(at - window, typicalFrom), std::max(at + window, typicalTo)))
        return std::nullopt;
    double typical = 0.0;
    int64_t stretches = 0;
    for (int64_t from = typicalFrom; from + window <= typicalTo; from += window, ++stretches)
        typical += amplitudeOver(from, from + window, hz);
    typical /= static_cast<double>(stretches);
    if (typical <= 0.0)
        return std::nullopt;
    return Strengths{amplitudeOver(at - window, at, hz) / typical, amplitudeOver(at, at + window, hz) / typical};
}

std::vector<double> ToneEdges::windowPowers(int64_t from, int64_t to, double hz, int64_t window) const
{
    // The tone moved down to 0 Hz, summed from `from - window / 2` on, so
    // that a window's sum is the difference of two of these.
    const auto length = static_cast<size_t>(to - from + window);
    std::vector<std::complex<double>> sums(length + 1);
    Oscillator down(2.0 * M_PI * hz / rate_, from - window / 2);
    for (size_t k = 0; k < length; ++k)
        sums[k + 1] = sums[k] + std::complex<double>(at(from - window / 2 + static_cast<int64_t>(k))) * down.next();
    const double scale = 1.0 / static_cast<double>(window * window);
    std::vector<double> powers(static_cast<size_t>(to - from) + 1);
    for (size_t k = 0; k + 1 < powers.size(); ++k)
        powers[k + 1] = powers[k] + std::norm(sums[k + static_cast<size_t>(window)] - sums[k]) * scale;
    return powers;
}

std::optional<double> ToneEdges::powerAt(int64_t from, int64_t to, double hz, int64_t window) const
{
    if (window <= 0 || to <= from || !kept(from - window / 2, to + window - window / 2))
        return std::nullopt;
    return windowPowers(from, to, hz, window).back() / static_cast<double>(to - from);
}

std::optional<double> ToneEdges::power(int64_t from, int64_t to) const
{
    if (!kept(from, to))
        return std::nullopt;
    double sum = 0.0;
    for (int64_t n = from; n < to; ++n)
        sum += std::norm(std::complex<double>(at(n)));
    return sum / static_cast<double>(to - from);
}

std::optional<ToneEdges::Step> ToneEdges::rise(int64_t coarse, double hz, int64_t window, double searchSeconds) const
{
    return step(coarse, hz, window, searchSeconds, true);
}

std::optional<ToneEdges::Step> ToneEdges::fall(int64_t coarse, double hz, int64_t window, double searchSeconds) const
{
    return step(coarse, hz, window, searchSeconds, false);
}

std::optional<ToneEdges::Step> ToneEdges::step(int64_t coarse, double hz, int64_t window, double searchSeconds,
                                               bool rising) const
{
    const auto search = static_cast<int64_t>(searchSeconds * rate_);
    const int64_t from = coarse - search - static_cast<int64_t>(kRiseBeforeSeconds * rate_);
    const int64_t to = coarse + search + static_cast<int64_t>(kRiseAfterSeconds * rate_);
    if (window <= 0 || !kept(from - window / 2, to + window - window / 2))
        return std::nullopt;
    const std::vector<double> powers = windowPowers(from, to, hz, window);
    auto meanPower = [&](int64_t a, int64_t b) {
        return (powers[static_cast<size_t>(b - from)] - powers[static_cast<size_t>(a - from)]) /
            static_cast<double>(b - a);
    };
    const int64_t searchFrom = coarse - search, searchTo = coarse + search;
    const double after = meanPower(searchTo, to);
    // The level where the tone is not: the quarter second before a rise,
    // the tenth after a fall.
    const double quiet = rising ? meanPower(from, searchFrom) : after;
    // The strongest the tone holds over a window beginning (ending, for a
    // fall) in the stretch: a pulse that begins a line holds only so long.
    double held = 0.0;
    int64_t loudFrom = searchTo;
    for (int64_t n = searchFrom - (rising ? 0 : window); n <= searchTo - (rising ? 0 : window); ++n)
        if (const double power = meanPower(n, n + window); power > held) {
            held = power;
            loudFrom = n;
        }
    if (held <= 0.0)
        return std::nullopt;
    // The change point against the level halfway (in decibels) between
    // quiet and held, between the held window and the quiet side.
    const double level = std::sqrt(std::max(quiet, 1e-30 * held) * held);
    double sum = 0.0, lowest = 0.0;
    int64_t edge = rising ? searchFrom : searchTo;
    if (rising) {
        for (int64_t n = searchFrom; n < loudFrom + window; ++n)
            if ((sum += meanPower(n, n + 1) - level) < lowest) {
                lowest = sum;
                edge = n + 1;
            }
    } else {
        for (int64_t n = searchTo - 1; n >= loudFrom; --n)
            if ((sum += meanPower(n, n + 1) - level) < lowest) {
                lowest = sum;
                edge = n;
            }
    }
    // The windows just either side of the edge, clear of it.
    const double justAfter = meanPower(edge + window / 2, edge + window / 2 + window);
    const double justBefore = meanPower(edge - window / 2 - window, edge - window / 2);
    const double loud = rising ? justAfter : justBefore, silent = rising ? justBefore : justAfter;
    const bool plain = held >= kPlainStep * quiet && loud >= kStepLoud * level &&
        silent <= std::max(kStepQuiet * quiet, level / kStepLoud);
    return Step{edge, plain, after};
}

double ToneEdges::amplitudeOver(int64_t from, int64_t to, double hz) const
{
    return std::abs(phasor(toneWithoutMean({from, to, from, to}), from, hz));
}

int64_t ToneEdges::find(const Span &span, bool rising, int64_t coarse, double hz, double maxOffsetHz) const
{
    if (!kept(span))
        return coarse;
    const std::complex<double> average = mean(span);
    const std::vector<std::complex<double>> measured = toneWithoutMean(span);
    if (maxOffsetHz > 0.0)
        hz = strongestFrequency(measured, span.toneFrom, hz, maxOffsetHz);
    const std::complex<double> tone = phasor(measured, span.toneFrom, hz);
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

std::vector<std::complex<double>> ToneEdges::toneWithoutMean(const Span &span) const
{
    const std::complex<double> average = mean(span);
    std::vector<std::complex<double>> tone;
    tone.reserve(static_cast<size_t>(span.toneTo - span.toneFrom));
    for (int64_t n = span.toneFrom; n < span.toneTo; ++n)
        tone.push_back(std::complex<double>(at(n)) - average);
    return tone;
}

std::complex<double> ToneEdges::mean(const Span &span) const
{
    std::complex<double> sum = 0.0;
    for (int64_t n = span.toneFrom; n < span.toneTo; ++n)
        sum += std::complex<double>(at(n));
    return sum / static_cast<double>(span.toneTo - span.toneFrom);
}

std::complex<double> ToneEdges::phasor(const std::vector<std::complex<double>> &tone, int64_t first, double hz) const
{
    Oscillator turn(2.0 * M_PI * hz / rate_, first);
    std::complex<double> sum = 0.0;
    for (const std::complex<double> &sample : tone)
        sum += sample * turn.next();
    return sum / static_cast<double>(tone.size());
}

double ToneEdges::strongestFrequency(const std::vector<std::complex<double>> &tone, int64_t first, double hz,
                                     double maxOffsetHz) const
{
    // A grid of 1 Hz over the offsets, then one of 1/8 Hz around its best:
    // half a second of tone loses little of its amplitude 1/16 Hz off. The
    // coarse grid takes the tone moved down to hz and summed over groups of
    // samples, at a rate a few times the offsets searched (each sum loses a
    // tenth of the tone at the furthest offset at most, the same to all
    // sides of a peak); the fine grid takes the tone itself.
    const auto group = std::max<size_t>(1, static_cast<size_t>(rate_ / (kGroupRateToOffset * maxOffsetHz)));
    std::vector<std::complex<double>> sums((tone.size() + group - 1) / group);
    Oscillator down(2.0 * M_PI * hz / rate_, first);
    for (size_t k = 0; k < tone.size(); ++k)
        sums[k / group] += tone[k] * down.next();
    auto coarse = [&](double offsetHz) {
        Oscillator turn(2.0 * M_PI * offsetHz * static_cast<double>(group) / rate_, 0);
        std::complex<double> sum = 0.0;
        for (const std::complex<double> &groupSum : sums)
            sum += groupSum * turn.next();
        return std::abs(sum);
    };
    double best = hz, strongest = -1.0;
    for (double offset = -maxOffsetHz; offset <= maxOffsetHz + 1e-9; offset += 1.0)
        if (const double amplitude = coarse(offset); amplitude > strongest) {
            strongest = amplitude;
            best = hz + offset;
        }
    const double centre = best;
    strongest = -1.0;
    for (double f = centre - 1.0; f <= centre + 1.0 + 1e-9; f += 0.125)
        if (const double amplitude = std::abs(phasor(tone, first, f)); amplitude > strongest) {
            strongest = amplitude;
            best = f;
        }
    return best;
}

} // namespace dvd
