// Helper of the live-capture test. With a sound server running, it finds the
// capture device by name through the engine's C interface, captures from it,
// plays a synthetic radiofax and then a synthetic APT recording into the
// server's sink (paplay), and checks what the engine made of them: a start
// and picture lines for the fax, aligned channels for APT in fax type 2.
// Last it stops the server while capturing: the engine must log the lost
// device and go on. Given a source name, the device must be that source of
// the server (listed by its description, and by that name in its block).
//
//   live_capture_probe <capture device> <sink> <work folder> [<source name>]
//
// Exit status: 0 passed, 1 failed, 77 the device is not there (test skipped).
#include "AptSignalSynth.h"
#include "FaxSynth.h"
#include "SoundSystemLeaks.h"
#include "divedovodorodo.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

constexpr int kSkip = 77;
constexpr int kColumns = 1810;
constexpr double kNominalSlant = 1.01519;

struct Buffers {
    std::vector<uint8_t> raw = std::vector<uint8_t>(DVD_RAW_BYTES);
    std::vector<uint8_t> bitmap = std::vector<uint8_t>(size_t(kColumns) * DVD_ROWS * 4);
};

std::optional<int64_t> inputRowNamed(const std::string &wanted, const std::string &sourceName)
{
    const int64_t count = BuildSoundDeviceList();
    for (int64_t i = 0; i < count; ++i) {
        char info[1024] = {}, name[1024] = {};
        uint32_t inputs = 0;
        if (GetSoundDeviceInfo(i, info, name) == 0 && wanted == name) {
            std::memcpy(&inputs, info + 4, 4);
            if (sourceName != info + DVD_DEVICE_SOURCE_NAME) {
                std::printf("\"%s\" is the source \"%s\", not \"%s\"\n", name, info + DVD_DEVICE_SOURCE_NAME,
                            sourceName.c_str());
                return std::nullopt;
            }
            if (inputs > 0)
                return i; // recording devices come first: the index is the input row
        }
    }
    std::printf("no recording device named \"%s\" among %lld devices\n", wanted.c_str(), (long long)count);
    return std::nullopt;
}

pid_t run(std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Plays a file into the sink with paplay; returns its process id.
pid_t play(const std::string &sink, const std::string &file)
{
    return run({"paplay", "--device=" + sink, file});
}

bool finishPlaying(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string engineLog()
{
    std::vector<char> log(DVD_SYSLOG_BLOCK);
    get_syslog_text(log.data());
    return log.data();
}

// The sound server goes away while the engine captures from it: capture ends
// with a log line, and the engine goes on answering.
bool surviveServerLoss(int64_t row, std::string &log)
{
    StartSoundInput(row);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (!finishPlaying(run({"pulseaudio", "--kill"})))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto before = std::chrono::steady_clock::now();
    StopSoundInput();
    const double stopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    log += engineLog();
    const bool logged = log.find(" lost: ") != std::string::npos;
    std::printf("server loss: %s, StopSoundInput took %.3f s, lines %lld\n", logged ? "logged" : "NOT LOGGED",
                stopSeconds, (long long)GetFaxLineCount());
    return logged && stopSeconds < 1.0;
}

std::string message()
{
    char text[DVD_TEXT_BLOCK] = {};
    GetFaxMessage(text);
    return text;
}

bool receiveFax(const std::string &sink, const std::string &folder)
{
    faxsynth::FaxParams params;
    params.sampleRate = 11025;
    params.leadSeconds = 1.0;
    params.phasingLines = 20;
    params.stopSeconds = 0.0;
    params.blackAfterStopSeconds = 4.0; // the decoder looks 3.5 s ahead
    const faxsynth::Picture chart = faxsynth::testChart(kColumns, 12);
    const std::string file = folder + "/fax.wav";
    if (!faxsynth::writeWav(file, faxsynth::synthesizeFax(chart, params), int(params.sampleRate)))
        return false;

    SetFaxSettings(0, 0, 0, 1, 0, kNominalSlant);
    SetLPM(120);
    ClearTheFaxScreen();
    const pid_t player = play(sink, file);
    bool startSeen = false;
    int64_t peak = 0;
    char unused[DVD_TEXT_BLOCK];
    while (!startSeen || player > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        peak = std::max(peak, GetCurrentInputVolume());
        startSeen = startSeen || GetFaxStartTime(unused) != 0;
        int status = 0;
        if (waitpid(player, &status, WNOHANG) == player)
            break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int64_t lines = GetFaxLineCount();
    std::printf("fax: start %s, %lld lines, input peak %lld, status \"%s\"\n", startSeen ? "detected" : "MISSED",
                (long long)lines, (long long)peak, message().c_str());
    // 20 phasing lines and 12 picture lines: 30 or more rows once phasing is in the picture.
    return startSeen && lines >= 25;
}

bool receiveApt(const std::string &sink, const std::string &folder, const Buffers &buffers)
{
    aptsynth::Options options;
    options.lines = 16;
    const aptsynth::Signal signal(options);
    std::vector<int16_t> samples;
    for (float s : signal.samples())
        samples.push_back(int16_t(std::lround(s * 32767.0f)));
    const std::string file = folder + "/apt.wav";
    if (!faxsynth::writeWav(file, samples, int(options.sampleRate)))
        return false;

    SetFaxSettings(0, 2, 0, 0, 0, kNominalSlant);
    DoFaxStart();
    const bool played = finishPlaying(play(sink, file));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int64_t lines = GetFaxLineCount();
    DoFaxStop();

    std::vector<std::vector<uint8_t>> rows;
    for (int64_t r = 0; r < lines; ++r) {
        std::vector<uint8_t> row(kColumns);
        for (int x = 0; x < kColumns; ++x)
            row[size_t(x)] = buffers.bitmap[(size_t(r) * kColumns + size_t(x)) * 4];
        rows.push_back(std::move(row));
    }
    // Rows painted before the recording reached the sink show noise: start at the first APT row.
    size_t first = 0;
    while (first < rows.size() &&
           aptsynth::correlation(std::vector<double>(rows[first].begin(), rows[first].end()), signal.idealColumns(1)) <
               0.8 &&
           aptsynth::correlation(std::vector<double>(rows[first].begin(), rows[first].end()), signal.idealColumns(2)) <
               0.8)
        ++first;
    if (first > 0)
        --first; // evaluate() finds which source line each row shows
    rows.erase(rows.begin(), rows.begin() + long(first));
    const aptsynth::Evaluation e = aptsynth::evaluate(signal, rows);
    std::printf("apt: %lld rows, %d compared from source line %d, sync A within one column %d of %d, worst shift "
                "%.1f columns, correlation A %.4f, B %.4f\n",
                (long long)lines, e.lines, e.firstLine, e.alignedLines, e.lines, e.worstShift, e.correlationA,
                e.correlationB);
    return played && e.lines >= 10 && e.alignedLines == e.lines && e.correlationA > 0.95 && e.correlationB > 0.95;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <capture device> <sink> <work folder> [<source name>]\n", argv[0]);
        return 2;
    }
    const std::string sourceName = argc == 5 ? argv[4] : "";
    const SoundSystemLeaksIgnored leaks;
    Buffers buffers;
    CreateFaxBackgroundThread(buffers.raw.data());
    SetFaxBitmap(buffers.bitmap.data(), kColumns * 4, 4);
    const std::optional<int64_t> row = inputRowNamed(argv[1], sourceName);
    if (!row) {
        QuitFaxStuff();
        return sourceName.empty() ? kSkip : 1; // the server's sources are the engine's own
    }
    SetAudioStreamingStatus(0, 48000);
    StartSoundInput(*row);
    std::printf("capturing from \"%s\", input row %lld\n", argv[1], (long long)*row);
    const bool fax = receiveFax(argv[2], argv[3]);
    const bool apt = receiveApt(argv[2], argv[3], buffers);
    StopSoundInput();
    std::string log = engineLog();
    const bool loss = surviveServerLoss(*row, log);
    std::printf("engine log:\n%s", log.c_str());
    QuitFaxStuff();
    const bool passed = fax && apt && loss;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
