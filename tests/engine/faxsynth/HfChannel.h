// A shortwave path for synthesised audio: the sky wave arrives over two or
// three paths, each delayed and faded on its own (a complex Gaussian tap with
// a Gaussian Doppler spectrum, so a Rayleigh envelope, as in the Watterson
// model of ITU-R F.1487), on the analytic signal; then, optionally, a slow
// deep fade of the whole signal, white noise at a signal-to-noise ratio in
// 3 kHz and static crashes (bursts of noise many times the signal's rms).
// Seeded: the same parameters give the same audio.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace faxsynth {

// The differential delay between the first and the last path and the
// Doppler spread (twice the standard deviation of the Doppler spectrum).
struct MultipathCondition {
    std::string name;
    double delayMs = 0.0;
    double dopplerSpreadHz = 0.0;
};

// The standard conditions: good, moderate, poor and flutter.
const std::vector<MultipathCondition> &standardConditions();

struct HfChannelParams {
    MultipathCondition condition; // a spread of 0: one steady path
    int paths = 2;                // of equal mean power, their delays evenly spread
    double slowFadeDb = 0.0;      // the whole signal fades this far down and back, smoothly
    double slowFadePeriodSeconds = 3.7;
    double snrDb = INFINITY;      // of the unfaded signal to the noise in a 3 kHz band
    double clicksPerSecond = 0.0; // static crashes at random times
    int clickSamples = 30;        // each a burst of noise this long
    double clickToSignalRms = 8.0;
    uint32_t seed = 1;
};

// The analytic signal of real audio (the real part is the audio itself).
std::vector<std::complex<double>> analyticSignal(const std::vector<int16_t> &audio, double sampleRate);

// Clean audio (any level) as it arrives over the channel, scaled so that
// nothing clips.
std::vector<int16_t> throughHfChannel(const std::vector<int16_t> &clean, double sampleRate,
                                      const HfChannelParams &params);

// One path's gain at the sample rate: a complex Gaussian process of mean
// power `power` whose Doppler spectrum is Gaussian with the given spread.
std::vector<std::complex<double>> fadingTap(size_t count, double sampleRate, double dopplerSpreadHz, double power,
                                            uint32_t seed);

} // namespace faxsynth
