// APT decoder benchmark: decodes synthetic APT recordings made from two known
// channel pictures and prints, one figure a line, the decoding speed, the share
// of lines whose Sync A lands within one column of column 0, and the correlation
// of each channel with its source. On a frame shaped like a real pass it also
// prints the levels (pure black and white pixels against the source, the
// straight-line fit, the telemetry wedges), how much of the source's detail
// is kept along and across the lines, and how far the error is smoothed along
// the lines against across them (streaks).
// Targets: >= 500 x real time at 11025 Hz; >= 99 % aligned at 10 dB and at
// 3 dB SNR across +-3000 ppm; correlation >= 0.99 on a clean signal and >= 0.95
// at 10 dB; on the frame no more pure black or white than the source, wedges
// 1..8 rising and wedge 9 below them, the detail along the lines kept as well
// as across them and the error no more streaked along the lines than across
// them, correlation >= 0.97 at 10 dB across +-3000 ppm; the wedges' fitted
// gain 0.95..1.05 clean at 11025 and 48000 Hz, >= 0.9 at 10 dB and >= 0.8 at
// 3 dB; every whole line painted once, the first whole line first; no line
// painted while locked on real off-air audio that is not APT.
#include "AptSignalSynth.h"
#include "FaxSynth.h"
#include "apt/AptDecoder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Run {
    aptsynth::Evaluation evaluation;
    double timesRealTime = 0.0;
    double timesRealTimeCpu = 0.0; // by the processor time the decoding took
    size_t rows = 0;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

Run decode(const aptsynth::Options &options)
{
    const aptsynth::Signal signal(options);
    const std::vector<float> samples = signal.samples();
    std::vector<std::vector<uint8_t>> lines;
    apt::AptDecoder decoder([&lines](const uint8_t *columns) { lines.emplace_back(columns, columns + apt::kColumns); });
    constexpr size_t kBlock = 4096;
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = threadCpuSeconds();
    for (size_t i = 0; i < samples.size(); i += kBlock)
        decoder.process(samples.data() + i, std::min(kBlock, samples.size() - i), options.sampleRate);
    decoder.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpuSeconds = threadCpuSeconds() - cpuBegin;
    Run run;
    run.timesRealTime = double(samples.size()) / options.sampleRate / seconds;
    run.timesRealTimeCpu = double(samples.size()) / options.sampleRate / cpuSeconds;
    run.evaluation = aptsynth::evaluate(signal, lines);
    run.rows = lines.size();
    return run;
}

struct Held {
    double syncShare = 1.0;   // of lines whose Sync A is within one column of column 0
    double lineShare = 1.0;   // of lines that lie within one column of where they belong
    double correlation = 1.0; // the lower channel's
    double wedgeGain = 1.0;   // furthest from 1
};

double furthestFromOne(double a, double b)
{
    return std::fabs(a - 1.0) > std::fabs(b - 1.0) ? a : b;
}

void printWedges(const char *name, const std::array<double, 9> &wedges)
{
    std::printf("  %s", name);
    for (double w : wedges)
        std::printf(" %.0f", w);
    std::printf("\n");
}

bool wedgesInOrder(const std::array<double, 9> &w)
{
    for (size_t i = 1; i < 8; ++i)
        if (!(w[i] > w[i - 1] + 8.0))
            return false;
    return w[8] + 8.0 < w[0];
}

void printLevels(const aptsynth::Evaluation &e)
{
    std::printf("  black_pixels %.2f %% (source %.2f %%)\n", 100.0 * e.blackShare, 100.0 * e.sourceBlackShare);
    std::printf("  white_pixels %.2f %% (source %.2f %%)\n", 100.0 * e.whiteShare, 100.0 * e.sourceWhiteShare);
    std::printf("  level_fit decoded = %.3f x source %+.1f\n", e.gain, e.offset);
    printWedges("wedges_1_to_9_channel_a", e.wedges);
    printWedges("wedges_1_to_9_source", e.sourceWedges);
    std::printf("  wedge_fit decoded = %.3f x source %+.1f\n", e.wedgeGain, e.wedgeOffset);
    std::printf("  wedges_distinct_in_order %s\n", wedgesInOrder(e.wedges) ? "yes" : "no");
    std::printf("  detail_kept_along_lines %.3f\n", e.detailAlong);
    std::printf("  detail_kept_across_lines %.3f\n", e.detailAcross);
    std::printf("  error_correlation_along_lines %.3f\n", e.errorCorrelationAlong);
    std::printf("  error_correlation_across_lines %.3f\n", e.errorCorrelationAcross);
}

// Returns the shares of lines in sync.
Held print(const char *name, const aptsynth::Options &options)
{
    const Run run = decode(options);
    const aptsynth::Evaluation &e = run.evaluation;
    std::printf("%s: rate %.0f Hz, clock %+.0f ppm, mistuning %+.0f Hz, SNR %s dB\n", name, options.sampleRate,
                options.clockErrorPpm, options.subcarrierOffsetHz,
                std::isfinite(options.snrDb) ? std::to_string(int(options.snrDb)).c_str() : "inf");
    std::printf("  speed_x_realtime %.0f\n", run.timesRealTime);
    std::printf("  speed_x_realtime_cpu_time %.0f\n", run.timesRealTimeCpu);
    std::printf("  sync_a_within_one_column %.2f %% (%d of %d lines)\n", 100.0 * e.alignedLines / std::max(1, e.lines),
                e.alignedLines, e.lines);
    std::printf("  line_within_one_column %.2f %% (%d of %d lines)\n", 100.0 * e.placedLines / std::max(1, e.lines),
                e.placedLines, e.lines);
    std::printf("  worst_line_shift_columns %.2f\n", e.worstShift);
    // The recording begins inside line 0: lines 1 to the last are whole.
    const int wholeLines = options.lines - (options.startWord > 0.0 ? 1 : 0);
    std::printf("  rows_painted %zu of %d whole lines, the first showing line %d (the first whole line: %d)\n",
                run.rows, wholeLines, e.firstLine, options.lines - wholeLines);
    std::printf("  correlation_channel_a %.4f\n", e.correlationA);
    std::printf("  correlation_channel_b %.4f\n", e.correlationB);
    if (options.scene == aptsynth::Scene::Frame)
        printLevels(e);
    return {double(e.alignedLines) / std::max(1, e.lines), double(e.placedLines) / std::max(1, e.lines),
            std::min(e.correlationA, e.correlationB), e.wedgeGain};
}

void sweepClockError(const char *name, const aptsynth::Options &base, double snr)
{
    Held worst;
    for (double ppm : {-3000.0, -2000.0, -1500.0, -1000.0, -500.0, 0.0, 500.0, 1000.0, 1500.0, 2000.0, 3000.0}) {
        aptsynth::Options noisy = base;
        noisy.snrDb = snr;
        noisy.clockErrorPpm = ppm;
        noisy.subcarrierOffsetHz = 35.0;
        noisy.seed = uint32_t(1000 + ppm);
        const std::string run = std::string(name) + "_snr" + std::to_string(int(snr));
        const Held held = print(run.c_str(), noisy);
        worst.syncShare = std::min(worst.syncShare, held.syncShare);
        worst.lineShare = std::min(worst.lineShare, held.lineShare);
        worst.correlation = std::min(worst.correlation, held.correlation);
        worst.wedgeGain = furthestFromOne(worst.wedgeGain, held.wedgeGain);
    }
    std::printf("%s_sync_a_within_one_column_worst_over_3000ppm_snr%d %.2f %%\n", name, int(snr),
                100.0 * worst.syncShare);
    std::printf("%s_line_within_one_column_worst_over_3000ppm_snr%d %.2f %%\n", name, int(snr),
                100.0 * worst.lineShare);
    std::printf("%s_correlation_worst_over_3000ppm_snr%d %.4f\n", name, int(snr), worst.correlation);
    if (base.scene == aptsynth::Scene::Frame)
        std::printf("%s_wedge_gain_furthest_from_1_over_3000ppm_snr%d %.3f\n", name, int(snr), worst.wedgeGain);
}

} // namespace

int main()
{
    aptsynth::Options clean;
    clean.lines = 240;
    print("clean", clean);

    aptsynth::Options clean48k = clean;
    clean48k.sampleRate = 48000.0;
    print("clean_48k", clean48k);

    for (double snr : {10.0, 3.0})
        sweepClockError("smooth", clean, snr);

    aptsynth::Options frame = clean;
    frame.scene = aptsynth::Scene::Frame;
    print("frame_clean", frame);
    aptsynth::Options frame48k = frame;
    frame48k.sampleRate = 48000.0;
    print("frame_clean_48k", frame48k);
    Held frame3Worst;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        aptsynth::Options frame3 = frame;
        frame3.snrDb = 3.0;
        frame3.subcarrierOffsetHz = 35.0;
        frame3.seed = seed;
        frame3Worst.wedgeGain = furthestFromOne(frame3Worst.wedgeGain, print("frame_snr3", frame3).wedgeGain);
    }
    std::printf("frame_wedge_gain_furthest_from_1_snr3 %.3f\n", frame3Worst.wedgeGain);
    sweepClockError("frame", frame, 10.0);

    // Real off-air audio that is not APT: no sync lock (skipped when the folder is absent).
    for (const std::string &path : faxsynth::offAirRecordings()) {
        const faxsynth::Recording recording = faxsynth::readWav(path);
        std::printf("real_audio_lines_while_locked %s %d\n", path.substr(path.find_last_of('/') + 1).c_str(),
                    aptsynth::linesWhileLocked(recording.samples, recording.sampleRate));
    }
    return 0;
}
