// The test channel is the two-path model of HF modem testing: each path's
// gain a complex Gaussian process (a Rayleigh envelope) whose Doppler
// spectrum is Gaussian with the given spread (twice its standard
// deviation), the paths independent, as strong as each other on average and
// the condition's delay apart. The engine's fading figures mean something
// only as long as the channel keeps to that.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "HfChannel.h"

namespace {

struct TapStatistics {
    double meanPower = 0.0;
    std::vector<double> below; // share of the power samples below each of kLevels times the mean
    double correlationAtLag = 0.0;
    double correlationBetweenPaths = 0.0;
};

const std::vector<double> kLevels = {0.1, 0.5, 1.0, 2.0};

// Two paths' taps over many seeds, at 20 samples a Doppler-spread hertz;
// their correlation at `lagSeconds`.
TapStatistics measureTaps(double spreadHz, double lagSeconds)
{
    const double rate = 20.0 * spreadHz;
    const auto count = static_cast<size_t>(400.0 * rate / spreadHz);
    const auto lag = static_cast<size_t>(std::lround(lagSeconds * rate));
    TapStatistics statistics;
    statistics.below.assign(kLevels.size(), 0.0);
    std::complex<double> atZero = 0.0, atLag = 0.0, between = 0.0;
    size_t samples = 0;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        const std::vector<std::complex<double>> first = faxsynth::fadingTap(count, rate, spreadHz, 1.0, 2 * seed);
        const std::vector<std::complex<double>> second = faxsynth::fadingTap(count, rate, spreadHz, 1.0, 2 * seed + 1);
        for (size_t n = 0; n < count; ++n) {
            const double power = std::norm(first[n]);
            statistics.meanPower += power;
            for (size_t k = 0; k < kLevels.size(); ++k)
                statistics.below[k] += power < kLevels[k] ? 1.0 : 0.0;
            atZero += power;
            between += first[n] * std::conj(second[n]);
            if (n + lag < count)
                atLag += first[n + lag] * std::conj(first[n]);
            ++samples;
        }
    }
    statistics.meanPower /= static_cast<double>(samples);
    for (double &share : statistics.below)
        share /= static_cast<double>(samples);
    statistics.correlationAtLag = std::abs(atLag) / std::abs(atZero);
    statistics.correlationBetweenPaths = std::abs(between) / std::abs(atZero);
    return statistics;
}

} // namespace

// Each path's gain: mean power as asked, a Rayleigh envelope (its power
// exponential: 1 - e^-x of it lies below x times the mean), a Gaussian
// Doppler spectrum of standard deviation half the spread (so a correlation
// of exp(-2 pi^2 sigma^2 tau^2) at a lag tau), and independent of the other
// path's.
TEST(HfChannel, EachPathFadesAsTheTwoPathModelSays)
{
    for (double spread : {0.1, 0.5, 1.0, 10.0}) {
        const double lag = 0.5 / spread;
        const TapStatistics statistics = measureTaps(spread, lag);
        const std::string name = std::to_string(spread) + " Hz";
        EXPECT_NEAR(statistics.meanPower, 1.0, 0.03) << name;
        for (size_t k = 0; k < kLevels.size(); ++k)
            EXPECT_NEAR(statistics.below[k], 1.0 - std::exp(-kLevels[k]), 0.015) << name << ", below " << kLevels[k];
        const double sigma = 0.5 * spread;
        EXPECT_NEAR(statistics.correlationAtLag, std::exp(-2.0 * M_PI * M_PI * sigma * sigma * lag * lag), 0.03)
            << name;
        EXPECT_LT(statistics.correlationBetweenPaths, 0.03) << name;
    }
}

// Clicks a quarter of a second apart arrive over both paths: the second
// copy the condition's delay after the first, as strong on average, and
// nothing in between. (Fading fast, so that a hundred seconds hold many
// fades: the delays and the paths' strengths do not depend on the spread.)
TEST(HfChannel, TheSecondPathArrivesTheDelayLaterAsStrongOnAverage)
{
    constexpr double kRate = 11025.0;
    constexpr size_t kApart = 2756;
    std::vector<int16_t> clicks(400 * kApart, 0);
    for (size_t n = kApart / 2; n < clicks.size(); n += kApart)
        clicks[n] = 20000;
    for (const faxsynth::MultipathCondition &condition : faxsynth::standardConditions()) {
        faxsynth::HfChannelParams channel;
        channel.condition = {condition.name, condition.delayMs, 10.0};
        channel.seed = 3;
        const std::vector<std::complex<double>> received =
            faxsynth::analyticSignal(faxsynth::throughHfChannel(clicks, kRate, channel), kRate);
        // Each copy's energy over the few samples its band-limited click spans.
        const double delay = condition.delayMs * 1e-3 * kRate;
        auto energy = [&](size_t click, double after) {
            double sum = 0.0;
            const auto centre = static_cast<int64_t>(click) + std::lround(after);
            for (int64_t n = centre - 2; n <= centre + 2; ++n)
                sum += std::norm(received[static_cast<size_t>(n)]);
            return sum;
        };
        double first = 0.0, second = 0.0, between = 0.0;
        for (size_t click = kApart / 2; click + kApart < received.size(); click += kApart) {
            first += energy(click, 0.0);
            second += energy(click, delay);
            between += energy(click, 0.5 * delay);
        }
        EXPECT_NEAR(second / first, 1.0, 0.25) << condition.name;
        if (delay >= 10.0) { // copies a few samples apart overlap
            EXPECT_LT(between / first, 0.1) << condition.name;
        }
    }
}
