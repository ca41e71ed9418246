/*
 * Turns clean audio into what a shortwave channel delivers. Each path is the audio's analytic
 * signal, delayed by a fractional number of samples through a Kaiser-windowed filter, then
 * multiplied by its own fading tap; the real parts of the paths are summed. The carrier power is
 * measured on the first, undelayed and unfaded path, and it sets the noise and click levels. After
 * that come the slow fade, the noise and the clicks, and the result is scaled so its peak sits at
 * 0.9 of full scale. Every random stream is seeded from the seed together with a purpose number of
 * its own.
 */
#include "HfChannel.h"

#include <algorithm>
#include <random>

namespace faxsynth {

namespace {

constexpr double kNoiseBandHz = 3000.0;
constexpr double kFullScale = 32768.0;
constexpr double kHeadroom = 0.9;
// The taps are drawn this many times a Doppler spread a second and
// interpolated to the sample rate.
constexpr double kTapRatePerSpreadHz = 32.0;
// The path filter: the analytic signal's ideal filter (one-sided band),
// Kaiser-windowed for this attenuation, with a transition of this width at 0
// and half the rate.
constexpr double kTransitionHz = 900.0;
constexpr double kAttenuationDb = 70.0;
// Kaiser's beta for attenuations above 50 dB: 0.1102 * (70 - 8.7) ≈ 6.76.
constexpr double kKaiserBeta = 0.1102 * (kAttenuationDb - 8.7);

// The ideal analytic filter's impulse response at t samples: the band from
// 0 to half the rate, twice over (sin(pi t) + j (1 - cos(pi t))) / (pi t).
std::complex<double> analyticImpulse(double t)
{
    // At t = 0 the limits are sin(x)/x → 1 and (1 - cos x)/x → 0, so the real tap there is exactly
    // 1.
    if (std::fabs(t) < 1e-9)
        return {1.0, 0.0};
    const double x = M_PI * t;
    return {std::sin(x) / x, (1.0 - std::cos(x)) / x};
}

// The analytic signal of the audio, `delay` samples late (fractional).
std::vector<std::complex<double>> delayedAnalytic(const std::vector<double> &audio, double sampleRate, double delay)
{
    const double transition = 2.0 * M_PI * kTransitionHz / sampleRate; // radians a sample
    // Kaiser's length estimate (A - 8) / (2.285 Δω), halved. At 11025 Hz, Δω ≈ 0.513 rad, giving
    // 62 / 1.172 / 2 ≈ 26.5, so half = 27 and there are 55 taps.
    const auto half = static_cast<int64_t>(std::ceil((kAttenuationDb - 8.0) / (2.285 * transition) / 2.0));
    const auto whole = static_cast<int64_t>(std::floor(delay));
    const double fraction = delay - static_cast<double>(whole);
    // taps[k] weighs audio[n - whole - k] for k in [-half, half].
    std::vector<std::complex<double>> taps;
    for (int64_t k = -half; k <= half; ++k) {
        const double t = static_cast<double>(k) - fraction;
        // |t| reaches at most half + fraction, which is below half + 1, so even the outermost taps
        // keep a window weight above zero.
        const double r = std::min(1.0, std::fabs(t) / static_cast<double>(half + 1));
        const double window =
            std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, kKaiserBeta);
        taps.push_back(window * analyticImpulse(t));
    }
    const auto count = static_cast<int64_t>(audio.size());
    std::vector<std::complex<double>> out(audio.size());
    for (int64_t n = 0; n < count; ++n) {
        const int64_t centre = n - whole;
        // Limits k so that centre - k stays within the audio. Samples before the start or past the
        // end count as zero, and if the delay passes the end the output is zero.
        const int64_t from = std::max(-half, centre - count + 1), to = std::min(half, centre);
        double re = 0.0, im = 0.0;
        for (int64_t k = from; k <= to; ++k) {
            const double x = audio[static_cast<size_t>(centre - k)];
            const std::complex<double> &tap = taps[static_cast<size_t>(k + half)];
            re += x * tap.real();
            im += x * tap.imag();
        }
        out[static_cast<size_t>(n)] = {re, im};
    }
    return out;
}

std::vector<double> asDouble(const std::vector<int16_t> &audio)
{
    return {audio.begin(), audio.end()};
}

// The carrier's power: the mean square of the real signal where it is sent
// (its envelope above a tenth of its peak).
double carrierPower(const std::vector<std::complex<double>> &analytic)
{
    double peak = 0.0;
    for (const auto &z : analytic)
        peak = std::max(peak, std::abs(z));
    double sum = 0.0;
    size_t count = 0;
    for (const auto &z : analytic)
        if (std::abs(z) > 0.1 * peak) {
            sum += std::norm(z);
            ++count;
        }
    // The real part of a sinusoid's analytic signal has a mean square of half |z|². With
    // all-silent input no sample passes the test and the result is 0.
    return count > 0 ? 0.5 * sum / static_cast<double>(count) : 0.0;
}

double slowFadeGain(double seconds, const HfChannelParams &params)
{
    if (params.slowFadeDb <= 0.0)
        return 1.0;
    // down runs from 0 to 1 and back to 0 over one period. With slowFadeDb = 20 and a period of
    // 3.7 s, the gain is 1 at 0 s and 0.1 at 1.85 s.
    const double down = 0.5 * (1.0 - std::cos(2.0 * M_PI * seconds / params.slowFadePeriodSeconds));
    return std::pow(10.0, -params.slowFadeDb * down / 20.0);
}

std::mt19937 randomFor(uint32_t seed, uint32_t purpose)
{
    std::seed_seq sequence{seed, purpose};
    return std::mt19937(sequence);
}

void addClicks(std::vector<double> &out, double sampleRate, double level, const HfChannelParams &params)
{
    if (params.clicksPerSecond <= 0.0)
        return;
    std::mt19937 random = randomFor(params.seed, 2);
    std::exponential_distribution<double> gap(params.clicksPerSecond);
    std::normal_distribution<double> burst(0.0, params.clickToSignalRms * level);
    // Exponential gaps in seconds make a Poisson stream of clicks. Each click adds clickSamples
    // samples of Gaussian noise with standard deviation clickToSignalRms times the carrier level,
    // cut off at the end of the audio.
    for (double at = gap(random); at * sampleRate < static_cast<double>(out.size()); at += gap(random))
        for (auto n = static_cast<size_t>(at * sampleRate);
             n < std::min(out.size(), static_cast<size_t>(at * sampleRate) + static_cast<size_t>(params.clickSamples));
             ++n)
            out[n] += burst(random);
}

} // namespace

const std::vector<MultipathCondition> &standardConditions()
{
    static const std::vector<MultipathCondition> conditions = {
        {"good", 0.5, 0.1}, {"moderate", 1.0, 0.5}, {"poor", 2.0, 1.0}, {"flutter", 0.5, 10.0}};
    return conditions;
}

// With zero delay the real taps vanish at every nonzero integer t, so the real part of the output
// is the audio exactly.
std::vector<std::complex<double>> analyticSignal(const std::vector<int16_t> &audio, double sampleRate)
{
    return delayedAnalytic(asDouble(audio), sampleRate, 0.0);
}

std::vector<std::complex<double>> fadingTap(size_t count, double sampleRate, double dopplerSpreadHz, double power,
                                            uint32_t seed)
{
    // With zero spread the tap is a constant gain of amplitude sqrt(power).
    if (dopplerSpreadHz <= 0.0)
        return std::vector<std::complex<double>>(count, std::sqrt(power));
    // Complex white noise through a Gaussian low-pass whose power response
    // has a standard deviation of half the spread, at a low rate.
    const double tapRate = kTapRatePerSpreadHz * dopplerSpreadHz;
    // The power spectrum's deviation is spread / 2, so the kernel's amplitude response has a
    // deviation of spread / √2. In tap samples the kernel's sigma is then 32√2 / 2π ≈ 7.2 whatever
    // the spread, which gives half = 29 and 59 kernel taps.
    const double sigmaSamples = tapRate / (2.0 * M_PI * dopplerSpreadHz / std::sqrt(2.0));
    const auto half = static_cast<int64_t>(std::ceil(4.0 * sigmaSamples));
    std::vector<double> kernel;
    double energy = 0.0;
    for (int64_t k = -half; k <= half; ++k) {
        const double t = static_cast<double>(k) / sigmaSamples;
        kernel.push_back(std::exp(-0.5 * t * t));
        energy += kernel.back() * kernel.back();
    }
    // Unit energy keeps the filtered noise's variance equal to the white noise's, so each tap's
    // mean power stays `power` (sqrt(power / 2) per component).
    for (double &h : kernel)
        h /= std::sqrt(energy);
    // The extra 2 ensures taps[i + 1] exists when interpolating for the last sample.
    const auto slow = static_cast<size_t>(std::ceil(static_cast<double>(count) * tapRate / sampleRate)) + 2;
    std::mt19937 random = randomFor(seed, 1);
    std::normal_distribution<double> gauss(0.0, std::sqrt(0.5 * power));
    std::vector<std::complex<double>> white(slow + kernel.size());
    for (auto &w : white)
        w = {gauss(random), gauss(random)};
    std::vector<std::complex<double>> taps(slow);
    for (size_t i = 0; i < slow; ++i)
        for (size_t k = 0; k < kernel.size(); ++k)
            taps[i] += kernel[k] * white[i + k];
    std::vector<std::complex<double>> out(count);
    for (size_t n = 0; n < count; ++n) {
        const double at = static_cast<double>(n) * tapRate / sampleRate;
        const auto i = static_cast<size_t>(at);
        const double fraction = at - static_cast<double>(i);
        out[n] = taps[i] + fraction * (taps[i + 1] - taps[i]);
    }
    return out;
}

std::vector<int16_t> throughHfChannel(const std::vector<int16_t> &clean, double sampleRate,
                                      const HfChannelParams &params)
{
    const std::vector<double> audio = asDouble(clean);
    // A zero spread forces a single path.
    const int paths = params.condition.dopplerSpreadHz > 0.0 ? std::max(1, params.paths) : 1;
    std::vector<double> out(audio.size(), 0.0);
    double power = 0.0;
    for (int p = 0; p < paths; ++p) {
        // Delays are spread evenly from 0 to delayMs. For 3 paths, 1 ms and 11025 Hz they are 0,
        // 5.51 and 11.03 samples.
        const double delay = paths > 1 ? params.condition.delayMs * 1e-3 * sampleRate * p / (paths - 1) : 0.0;
        const std::vector<std::complex<double>> path = delayedAnalytic(audio, sampleRate, delay);
        // Only path 0 is measured, so the levels follow the clean signal rather than its fades.
        if (p == 0)
            power = carrierPower(path);
        const std::vector<std::complex<double>> tap =
            fadingTap(audio.size(), sampleRate, params.condition.dopplerSpreadHz, 1.0 / paths,
                      params.seed * 16u + static_cast<uint32_t>(p));
        for (size_t n = 0; n < out.size(); ++n)
            out[n] += (tap[n] * path[n]).real();
    }
    for (size_t n = 0; n < out.size(); ++n)
        out[n] *= slowFadeGain(static_cast<double>(n) / sampleRate, params);
    const double level = std::sqrt(power);
    if (std::isfinite(params.snrDb)) {
        // Noise power in 3 kHz is level² · 10^(-snr/10), and white noise fills sampleRate / 2. At
        // 10 dB and 11025 Hz, sigma ≈ 0.43 · level.
        const double sigma =
            level * std::sqrt(std::pow(10.0, -params.snrDb / 10.0) * (sampleRate / 2.0) / kNoiseBandHz);
        std::mt19937 random = randomFor(params.seed, 3);
        std::normal_distribution<double> gauss(0.0, sigma);
        for (double &x : out)
            x += gauss(random);
    }
    addClicks(out, sampleRate, level, params);
    // Starting the peak at 1 avoids dividing by zero on silent output. The loudest sample, clicks
    // included, is scaled to 0.9 of full scale.
    double peak = 1.0;
    for (double x : out)
        peak = std::max(peak, std::fabs(x));
    const double scale = kHeadroom * kFullScale / peak;
    std::vector<int16_t> received(out.size());
    for (size_t n = 0; n < out.size(); ++n)
        received[n] = static_cast<int16_t>(std::lround(std::clamp(out[n] * scale, -kFullScale, kFullScale - 1.0)));
    return received;
}

} // namespace faxsynth
