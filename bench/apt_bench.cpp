// APT decoder benchmark: decodes synthetic APT recordings made from two known
// channel pictures and prints, one figure a line, the decoding speed, the share
// of lines whose Sync A lands within one column of column 0, and the correlation
// of each channel with its source.
// Targets: >= 500 x real time at 11025 Hz; >= 99 % aligned at 10 dB SNR across
// +-1200 ppm; correlation >= 0.95 on a clean signal.
#include "AptSignalSynth.h"
#include "apt/AptDecoder.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    aptsynth::Evaluation evaluation;
    double timesRealTime = 0.0;
};

Run decode(const aptsynth::Options &options)
{
    const aptsynth::Signal signal(options);
    const std::vector<float> samples = signal.samples();
    std::vector<std::vector<uint8_t>> lines;
    apt::AptDecoder decoder([&lines](const uint8_t *columns) { lines.emplace_back(columns, columns + apt::kColumns); });
    constexpr size_t kBlock = 4096;
    const auto begin = std::chrono::steady_clock::now();
    for (size_t i = 0; i < samples.size(); i += kBlock)
        decoder.process(samples.data() + i, std::min(kBlock, samples.size() - i), options.sampleRate);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Run run;
    run.timesRealTime = double(samples.size()) / options.sampleRate / seconds;
    run.evaluation = aptsynth::evaluate(signal, lines);
    return run;
}

void print(const char *name, const aptsynth::Options &options)
{
    const Run run = decode(options);
    const aptsynth::Evaluation &e = run.evaluation;
    std::printf("%s: rate %.0f Hz, clock %+.0f ppm, mistuning %+.0f Hz, SNR %s dB\n", name, options.sampleRate,
                options.clockErrorPpm, options.subcarrierOffsetHz,
                std::isfinite(options.snrDb) ? std::to_string(int(options.snrDb)).c_str() : "inf");
    std::printf("  speed_x_realtime %.0f\n", run.timesRealTime);
    std::printf("  sync_a_within_one_column %.2f %% (%d of %d lines)\n", 100.0 * e.alignedLines / std::max(1, e.lines),
                e.alignedLines, e.lines);
    std::printf("  worst_line_shift_columns %.2f\n", e.worstShift);
    std::printf("  correlation_channel_a %.4f\n", e.correlationA);
    std::printf("  correlation_channel_b %.4f\n", e.correlationB);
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

    for (double ppm : {-1200.0, -1000.0, -500.0, 0.0, 500.0, 1200.0}) {
        aptsynth::Options noisy = clean;
        noisy.snrDb = 10.0;
        noisy.clockErrorPpm = ppm;
        noisy.subcarrierOffsetHz = 35.0;
        noisy.seed = uint32_t(1000 + ppm);
        print("snr10", noisy);
    }
    return 0;
}
