// Radiofax decoder benchmark: synthesises faxes from a known picture, decodes
// them through the engine's C interface as the program does, and prints one
// figure a line: speed, picture quality against noise, start and stop
// detection, false starts on noise, mistuning and slant.
//
// Usage: faxbench [--all-cores]   (by default pinned to one core)
#include <sched.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineSession.h"
#include "FaxSynth.h"

using faxsynth::EngineSession;
using faxsynth::FaxParams;
using faxsynth::Picture;

namespace {

constexpr double kNominalSlant = 1.01519;

void pinToOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

void figure(const std::string &name, double value, int decimals = 4)
{
    std::printf("%s = %.*f\n", name.c_str(), decimals, value);
    std::fflush(stdout);
}

struct Outcome {
    faxsynth::DecodeResult result;
    faxsynth::Alignment alignment;
    std::vector<uint8_t> aligned;
    double audioSeconds = 0.0;
};

Outcome receive(EngineSession &session, const Picture &picture, const FaxParams &params, double slant = kNominalSlant)
{
    session.configure(slant, params.lpm);
    std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
    Outcome outcome;
    outcome.audioSeconds = static_cast<double>(audio.size()) / params.sampleRate;
    outcome.result = session.decode(audio, static_cast<int>(params.sampleRate), 600.0);
    if (!outcome.result.finished.empty()) {
        const faxsynth::ReceivedFax &fax = outcome.result.finished.front();
        outcome.alignment = faxsynth::alignWithSource(fax, picture, params.phasingLines);
        outcome.aligned = faxsynth::alignedPicture(fax, outcome.alignment, picture.width, picture.height);
    }
    return outcome;
}

std::string rateName(double rate)
{
    return std::to_string(static_cast<int>(rate)) + "Hz";
}

void measureSpeed(EngineSession &session, const Picture &chart)
{
    for (double rate : {11025.0, 48000.0}) {
        FaxParams params;
        params.sampleRate = rate;
        Outcome outcome = receive(session, chart, params);
        figure("speed_x_realtime_" + rateName(rate), outcome.audioSeconds / outcome.result.wallSeconds, 1);
    }
}

void measureNoise(EngineSession &session, const Picture &chart)
{
    for (double snr : {40.0, 20.0, 10.0, 5.0, 0.0}) {
        FaxParams params;
        params.snrDb = snr;
        params.seed = static_cast<uint32_t>(100 + snr);
        Outcome outcome = receive(session, chart, params);
        std::string at = "_" + std::to_string(static_cast<int>(snr)) + "dB";
        figure("correlation" + at, outcome.alignment.correlation);
        figure("mean_abs_grey_error" + at, outcome.alignment.meanAbsoluteError, 2);
        figure("starts" + at, outcome.result.starts, 0);
        figure("finished_pictures" + at, static_cast<double>(outcome.result.finished.size()), 0);
    }
}

void measureDetection(EngineSession &session)
{
    Picture small = faxsynth::testChart(1810, 40);
    constexpr int kRuns = 10;
    for (double snr : {10.0, 5.0, 0.0}) {
        int both = 0;
        for (int run = 0; run < kRuns; ++run) {
            FaxParams params;
            params.snrDb = snr;
            params.phasingLines = 20;
            params.seed = static_cast<uint32_t>(1000 + run);
            params.ioc = run % 2 ? 288 : 576;
            Outcome outcome = receive(session, small, params);
            bool stopSeen = outcome.result.finished.size() == 1 &&
                std::abs(outcome.result.finished[0].lineCount - (params.phasingLines + small.height)) <= 3;
            both += outcome.result.starts == 1 && stopSeen ? 1 : 0;
        }
        figure("start_and_stop_detected_of_10_" + std::to_string(static_cast<int>(snr)) + "dB", both, 0);
    }
}

void measureFalseStarts(EngineSession &session)
{
    session.configure(kNominalSlant, 120);
    for (double snr : {20.0, 0.0}) {
        std::vector<int16_t> noise = faxsynth::synthesizeNoise(600.0, 11025.0, snr, 77);
        faxsynth::DecodeResult result = session.decode(noise, 11025, 600.0);
        figure("false_starts_10min_noise_level_of_" + std::to_string(static_cast<int>(snr)) + "dB", result.starts, 0);
    }
}

void measureMistuning(EngineSession &session, const Picture &chart)
{
    for (double mistune : {-50.0, 0.0, 50.0}) {
        FaxParams params;
        params.snrDb = 30.0;
        params.mistuneHz = mistune;
        Outcome outcome = receive(session, chart, params);
        std::string name = "mistuned_" + std::to_string(static_cast<int>(mistune)) + "Hz_30dB";
        figure("correlation_" + name, outcome.alignment.correlation);
        figure("mean_abs_grey_error_" + name, outcome.alignment.meanAbsoluteError, 2);
    }
}

void measureSlant(EngineSession &session, const Picture &tall)
{
    for (double rate : {8000.0, 11025.0, 44100.0, 48000.0}) {
        FaxParams params;
        params.sampleRate = rate;
        params.snrDb = 30.0;
        Outcome outcome = receive(session, tall, params);
        double drift = faxsynth::measureDrift(outcome.aligned, tall);
        figure("slant_drift_columns_over_" + std::to_string(tall.height) + "_lines_" + rateName(rate), drift, 2);
    }
    FaxParams params;
    params.ppm = 10.0;
    params.snrDb = 30.0;
    Outcome off = receive(session, tall, params);
    figure("slant_drift_columns_sound_card_10ppm_uncorrected", faxsynth::measureDrift(off.aligned, tall), 2);
    Outcome corrected = receive(session, tall, params, kNominalSlant * (1.0 + 10e-6));
    figure("slant_drift_columns_sound_card_10ppm_corrected", faxsynth::measureDrift(corrected.aligned, tall), 2);
}

void measureSlowLines(EngineSession &session, const Picture &chart)
{
    FaxParams params;
    params.lpm = 60;
    params.phasingLines = 30;
    params.snrDb = 20.0;
    Outcome outcome = receive(session, chart, params);
    figure("correlation_60lpm_20dB", outcome.alignment.correlation);
}

} // namespace

int main(int argc, char **argv)
{
    bool allCores = argc > 1 && std::strcmp(argv[1], "--all-cores") == 0;
    if (!allCores)
        pinToOneCore();
    EngineSession session;
    Picture chart = faxsynth::testChart(1810, 600);
    Picture tall = faxsynth::testChart(1810, 1200);
    figure("single_core", allCores ? 0 : 1, 0);
    measureSpeed(session, tall);
    measureNoise(session, chart);
    measureDetection(session);
    measureFalseStarts(session);
    measureMistuning(session, chart);
    measureSlant(session, tall);
    measureSlowLines(session, faxsynth::testChart(1810, 300));
    return 0;
}
