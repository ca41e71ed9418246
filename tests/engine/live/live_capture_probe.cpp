// Helper of the live-capture test: writes a synthetic APT recording as a WAV
// file, and captures from a sound device (found by name) through the engine's
// sound inputs, decoding APT from what it hears and printing the figures.
//
//   live_capture_probe write-apt <file.wav>
//   live_capture_probe capture-apt <device name> <seconds>
//
// Exit status: 0 passed, 1 failed, 77 the device is not there (test skipped).
#include "AptSignalSynth.h"
#include "apt/AptDecoder.h"
#include "audio/PortAudioSystem.h"
#include "audio/SoundInputs.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kSkip = 77;

aptsynth::Options recording()
{
    aptsynth::Options options;
    options.sampleRate = 11025.0;
    options.lines = 30; // 15 s
    return options;
}

void putLittleEndian(std::ofstream &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

int writeApt(const char *path)
{
    const std::vector<float> samples = aptsynth::Signal(recording()).samples();
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    const uint32_t rate = uint32_t(recording().sampleRate);
    out.write("RIFF", 4);
    putLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // PCM
    putLittleEndian(out, 1, 2); // mono
    putLittleEndian(out, rate, 4);
    putLittleEndian(out, rate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, dataBytes, 4);
    for (float s : samples)
        putLittleEndian(out, uint32_t(uint16_t(int16_t(std::lround(s * 32767.0f)))), 2);
    return out ? 0 : 1;
}

// Leaves out the lines captured before the recording began.
std::vector<std::vector<uint8_t>> fromFirstSignalLine(const aptsynth::Signal &signal,
                                                      std::vector<std::vector<uint8_t>> lines)
{
    for (size_t j = 0; j < lines.size(); ++j)
        for (int k = 0; k < 3; ++k) {
            const std::vector<double> ideal = signal.idealColumns(k);
            if (aptsynth::correlation(std::vector<double>(lines[j].begin(), lines[j].end()), ideal) > 0.8) {
                lines.erase(lines.begin(), lines.begin() + long(j) - k);
                return lines;
            }
        }
    return {};
}

int captureApt(const std::string &deviceName, double seconds)
{
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> lines;
    double rate = 0.0;
    size_t samples = 0;
    apt::AptDecoder decoder([&](const uint8_t *columns) { lines.emplace_back(columns, columns + apt::kColumns); });
    audio::SoundInputs inputs(
        std::make_unique<audio::PortAudioSystem>(),
        [&](const float *s, size_t n, double r) {
            std::lock_guard<std::mutex> lock(mutex);
            decoder.process(s, n, r);
            rate = r;
            samples += n;
        },
        [](const std::string &line) { std::printf("engine: %s\n", line.c_str()); });

    const int64_t count = inputs.buildList();
    std::optional<size_t> row;
    for (int64_t i = 0; i < count && !row; ++i) {
        char info[1024], name[1024];
        if (inputs.fillInfo(i, info, name) && deviceName == name)
            row = size_t(i);
    }
    if (!row) {
        std::printf("SKIP: no sound device named \"%s\" among %lld devices\n", deviceName.c_str(), (long long)count);
        return kSkip;
    }
    inputs.start(int64_t(*row));
    std::printf("capturing\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    inputs.stop();

    std::lock_guard<std::mutex> lock(mutex);
    const aptsynth::Signal signal(recording());
    const auto signalLines = fromFirstSignalLine(signal, lines);
    const aptsynth::Evaluation e = aptsynth::evaluate(signal, signalLines);
    std::printf("device \"%s\" (row %zu): %.0f Hz, %zu samples, %zu lines, %d compared\n", deviceName.c_str(), *row,
                rate, samples, lines.size(), e.lines);
    std::printf("sync_a_within_one_column %d of %d\ncorrelation_channel_a %.4f\ncorrelation_channel_b %.4f\n",
                e.alignedLines, e.lines, e.correlationA, e.correlationB);
    std::printf("overruns %lld\n", (long long)inputs.overruns());
    const bool passed = e.lines >= 20 && e.alignedLines >= e.lines - 1 && e.correlationA > 0.9 && e.correlationB > 0.9;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write-apt") == 0)
        return writeApt(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "capture-apt") == 0)
        return captureApt(argv[2], std::atof(argv[3]));
    std::fprintf(stderr, "usage: %s write-apt <file.wav> | capture-apt <device> <seconds>\n", argv[0]);
    return 2;
}
