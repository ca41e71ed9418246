// Radiofax decoder benchmark: synthesises faxes from a known picture, decodes
// them through the engine's C interface as the program does, and prints one
// figure a line: speed and memory, what waiting and weak signals cost, picture
// quality against noise, fine detail, start and stop detection, false starts
// on noise and on real off-air audio, another encoder's recordings, the
// sender's line length followed, shortwave impairments and the streaks
// clicks on a fading signal draw, phasing and pictures over fading
// multipath (a pulse beginning the line or centred on its start; 20 phasing
// lines) and static crashes in fades, mistuning, slant, 60 lines a minute
// and IOC 288, how far behind live audio the start and the lines come, how
// soon a settings change shows while a recording decodes, how fast a
// recording decodes during a storm of settings, and how long quitting takes.
//
// Usage: faxbench [--all-cores] [--first-seed N] [section...]   (by default
// pinned to one core, every section but speed11025 and speed48000, which are
// speed at one rate; --first-seed moves the twenty fading seeds of multipath,
// multipathcentred, multipathshortphasing and linelength from 700 on to N on,
// for held-out checks, and names each run's figures by its seed; a first
// seed that is not a whole number from 0 on, or an unknown section, stops it
// with a message and exit code 2;
// sections: speed speed11025 speed48000 noisespeed cost noise stripes
// independent otherencoder linelength detection alignment falsestarts offair
// hf streaks multipath multipathlengths multipathcentred multipathshortphasing
// crashes mistuning slant formats latency repaint storm fullpicture turn
// quit). A figure that must keep to a bound has it printed beside it; the
// machine's load is printed first and last.
#include <sched.h>
#include <unistd.h>

#include <liquid/liquid.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "AptSignalSynth.h"
#include "Engine.h"
#include "EngineSession.h"
#include "FaxSynth.h"
#include "HfChannel.h"
#include "IdealComparison.h"
#include "OtherEncoder.h"
#include "ReferenceFax.h"
#include "divedovodorodo.h"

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

// What a figure must keep to, printed beside it.
struct Bound {
    enum Kind { AtLeast, AtMost, Within } kind; // Within: at most this far from 0
    double value;
};
constexpr Bound atLeast(double value)
{
    return {Bound::AtLeast, value};
}
constexpr Bound atMost(double value)
{
    return {Bound::AtMost, value};
}
constexpr Bound within(double value)
{
    return {Bound::Within, value};
}

void figure(const std::string &name, double value, int decimals = 4, std::optional<Bound> bound = {})
{
    std::printf("%s = %.*f", name.c_str(), decimals, value);
    if (bound) {
        static const char *const kWords[] = {"at least", "at most", "within +-"};
        const bool kept = bound->kind == Bound::AtLeast ? value >= bound->value
            : bound->kind == Bound::AtMost              ? value <= bound->value
                                                        : std::fabs(value) <= bound->value;
        std::printf("   (%s %.*f: %s)", kWords[bound->kind], decimals, bound->value, kept ? "kept" : "NOT KEPT");
    }
    std::printf("\n");
    std::fflush(stdout);
}

// The machine's load, which every speed figure depends on.
void machineLoad(const std::string &when)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load_average_%s = %.2f %.2f %.2f (1, 5, 15 min; %ld processors)\n", when.c_str(), load[0], load[1],
                    load[2], sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
}

std::string dbName(double snr)
{
    return std::to_string(static_cast<int>(std::lround(snr))) + "dB";
}

std::string rateName(double rate)
{
    return std::to_string(static_cast<int>(rate)) + "Hz";
}

int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

struct Outcome {
    faxsynth::DecodeResult result;
    faxsynth::Alignment alignment;
    std::vector<uint8_t> aligned;
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;        // of the whole process during the decode
    int64_t peakResidentGrowth = 0; // during the decode
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

Outcome receive(EngineSession &session, const Picture &picture, const FaxParams &params, double slant = kNominalSlant)
{
    session.configure(slant, params.lpm);
    DoFaxStop(); // a picture the last recording left unfinished ends here
    std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
    Outcome outcome;
    outcome.audioSeconds = static_cast<double>(audio.size()) / params.sampleRate;
    int64_t before = residentBytes();
    int64_t peak = before;
    double cpuBefore = processCpuSeconds();
    outcome.result = session.decode(audio, static_cast<int>(params.sampleRate), 600.0,
                                    [&] { peak = std::max(peak, residentBytes()); });
    outcome.cpuSeconds = processCpuSeconds() - cpuBefore;
    outcome.peakResidentGrowth = peak - before;
    if (!outcome.result.finished.empty()) {
        const faxsynth::ReceivedFax &fax = outcome.result.finished.front();
        outcome.alignment = faxsynth::alignWithSource(fax, picture, params.phasingLines);
        outcome.aligned = faxsynth::alignedPicture(fax, outcome.alignment, picture.width, picture.height);
    }
    return outcome;
}

// The plainest decoder there is, as a yardstick for the engine's speed on
// this machine: the audio mixed down by the centre, one complex low-pass
// filter (liquid-dsp, 50 dB, passing the fax channel) at the audio rate, a
// discriminator on every sample and raw line samples picked by linear
// interpolation. It does no noise adaptation and finds no start or stop.
class PlainDecoder {
public:
    explicit PlainDecoder(double rate) : rate_(rate)
    {
        constexpr double kPassHz = 1300.0, kStopHz = 2300.0;
        unsigned taps = estimate_req_filter_len(static_cast<float>((kStopHz - kPassHz) / rate), 50.0f);
        filter_ = firfilt_crcf_create_kaiser(taps, static_cast<float>(0.5 * (kPassHz + kStopHz) / rate), 50.0f, 0.0f);
    }
    ~PlainDecoder() { firfilt_crcf_destroy(filter_); }
    PlainDecoder(const PlainDecoder &) = delete;
    PlainDecoder &operator=(const PlainDecoder &) = delete;

    // Decodes the audio into raw line bytes at 120 lines a minute.
    std::vector<uint8_t> decode(const std::vector<int16_t> &audio)
    {
        const std::complex<float> step = std::polar(1.0f, static_cast<float>(-2.0 * M_PI * 1900.0 / rate_));
        const float toLuminance = static_cast<float>(rate_ / (2.0 * M_PI) / 800.0);
        const double rawStep = rate_ / (2.0 * 1810.0 * 1.01519);
        std::vector<std::complex<float>> mixed(audio.size()), channel(audio.size());
        std::complex<float> phasor = 1.0f;
        for (size_t n = 0; n < audio.size(); ++n) {
            mixed[n] = phasor * static_cast<float>(audio[n]);
            phasor *= step;
            if ((n & 1023) == 0)
                phasor /= std::abs(phasor);
        }
        firfilt_crcf_execute_block(filter_, reinterpret_cast<liquid_float_complex *>(mixed.data()),
                                   static_cast<unsigned>(mixed.size()),
                                   reinterpret_cast<liquid_float_complex *>(channel.data()));
        std::vector<float> luminance(audio.size());
        for (size_t n = 1; n < audio.size(); ++n)
            luminance[n] = 0.5f + std::arg(channel[n] * std::conj(channel[n - 1])) * toLuminance;
        std::vector<uint8_t> raw;
        raw.reserve(static_cast<size_t>(static_cast<double>(audio.size()) / rawStep) + 1);
        for (double position = 0.0; position + 1.0 < static_cast<double>(audio.size()); position += rawStep) {
            auto whole = static_cast<size_t>(position);
            float fraction = static_cast<float>(position - static_cast<double>(whole));
            float value = luminance[whole] + fraction * (luminance[whole + 1] - luminance[whole]);
            raw.push_back(static_cast<uint8_t>(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f)));
        }
        return raw;
    }

private:
    double rate_;
    firfilt_crcf filter_;
};

double plainDecoderSpeed(const std::vector<int16_t> &audio, double rate)
{
    PlainDecoder decoder(rate);
    auto began = std::chrono::steady_clock::now();
    std::vector<uint8_t> raw = decoder.decode(audio);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return static_cast<double>(audio.size()) / rate / seconds + 0.0 * raw.size();
}

// The plainest decoder of all, the engine's yardstick by processor time: the
// audio mixed to baseband by the centre's oscillator, two one-pole
// low-passes, the phase difference from each sample to the next as its
// luminance, all in double precision at the audio rate with no decimation,
// and each sample painted as it comes, into the raw lines and the bitmap.
class PlainestDecoder {
public:
    explicit PlainestDecoder(double rate) : rate_(rate), smoothing_(1.0 - std::exp(-2.0 * M_PI * kCutoffHz / rate)) { }

    // Decodes the audio into raw line bytes at 120 lines a minute, and paints
    // them grey into 4-byte pixels.
    std::vector<uint8_t> decode(const std::vector<int16_t> &audio, std::vector<uint8_t> &bitmap) const
    {
        const double toLuminance = rate_ / (2.0 * M_PI) / 800.0;
        const double rawPerSample = 2.0 * 1810.0 * kNominalSlant / rate_;
        std::vector<uint8_t> raw(static_cast<size_t>(static_cast<double>(audio.size()) * rawPerSample) + 1);
        bitmap.assign(4 * raw.size(), 255);
        std::complex<double> once = 0.0, twice = 0.0, previous = 0.0;
        for (size_t n = 0; n < audio.size(); ++n) {
            const std::complex<double> oscillator =
                std::polar(1.0, -2.0 * M_PI * 1900.0 * static_cast<double>(n) / rate_);
            once += smoothing_ * (oscillator * static_cast<double>(audio[n]) - once);
            twice += smoothing_ * (once - twice);
            const double luminance = 0.5 + std::arg(twice * std::conj(previous)) * toLuminance;
            previous = twice;
            const auto at = static_cast<size_t>(static_cast<double>(n) * rawPerSample);
            raw[at] = static_cast<uint8_t>(std::clamp(luminance * 255.0 + 0.5, 0.0, 255.0));
            std::memset(&bitmap[4 * at], raw[at], 3);
        }
        return raw;
    }

private:
    static constexpr double kCutoffHz = 1100.0;
    double rate_;
    double smoothing_;
};

// Seconds of audio the plainest decoder takes a second of processor time.
double plainestDecoderCpuSpeed(const std::vector<int16_t> &audio, double rate)
{
    const PlainestDecoder decoder(rate);
    std::vector<uint8_t> bitmap;
    const double cpuBefore = processCpuSeconds();
    const std::vector<uint8_t> raw = decoder.decode(audio, bitmap);
    const double seconds = processCpuSeconds() - cpuBefore;
    return static_cast<double>(audio.size()) / rate / seconds + 0.0 * raw.size();
}

// The best of three, against other work on a busy machine.
constexpr int kSpeedRuns = 3;

void measureSpeed(EngineSession &session, const Picture &chart, const std::vector<double> &rates)
{
    for (double rate : rates) {
        FaxParams params;
        params.sampleRate = rate;
        // Two yardsticks on the same audio in the same run, each run in turn
        // with the engine's: the ratios tell the engine's speed apart from
        // what else the machine does.
        const std::vector<int16_t> audio = faxsynth::synthesizeFax(chart, params);
        Outcome outcome;
        double speed = 0.0, cpuSpeed = 0.0, plain = 0.0, plainest = 0.0;
        for (int run = 0; run < kSpeedRuns; ++run) {
            Outcome one = receive(session, chart, params);
            cpuSpeed = std::max(cpuSpeed, one.audioSeconds / one.cpuSeconds);
            if (one.audioSeconds / one.result.wallSeconds > speed) {
                speed = one.audioSeconds / one.result.wallSeconds;
                outcome = one;
            }
            plain = std::max(plain, plainDecoderSpeed(audio, rate));
            plainest = std::max(plainest, plainestDecoderCpuSpeed(audio, rate));
        }
        figure("speed_x_realtime_" + rateName(rate), speed, 1);
        figure("speed_x_realtime_plain_decoder_" + rateName(rate), plain, 1);
        figure("speed_ratio_to_plain_decoder_" + rateName(rate), speed / plain, 2);
        // By the processor time it took (what other work on a busy machine
        // takes away from the wall-clock figure).
        figure("speed_x_realtime_cpu_time_" + rateName(rate), cpuSpeed, 1);
        figure("speed_x_realtime_cpu_time_plainest_decoder_" + rateName(rate), plainest, 1);
        figure("speed_ratio_to_plainest_decoder_cpu_time_" + rateName(rate), cpuSpeed / plainest, 2,
               atLeast(rate < 20000.0 ? 1.5 : 2.0));
        // The engine copies the samples it is handed; beyond that copy its
        // working set should stay a few megabytes.
        double copied = outcome.audioSeconds * rate * sizeof(int16_t);
        figure("memory_beyond_copied_samples_MB_" + rateName(rate),
               (static_cast<double>(outcome.peakResidentGrowth) - copied) / 1048576.0, 1);
    }
}

// Seconds of audio the engine decodes a second of processor time (all its
// threads), at a slant set for the recording's lines.
double engineCpuSpeed(EngineSession &session, const std::vector<int16_t> &audio, double rate,
                      double slant = kNominalSlant)
{
    session.configure(slant, 120);
    DoFaxStop();
    const double cpuBefore = processCpuSeconds();
    const faxsynth::DecodeResult result = session.decode(audio, static_cast<int>(rate), 600.0);
    const double seconds = processCpuSeconds() - cpuBefore;
    return result.completed ? static_cast<double>(audio.size()) / rate / seconds : 0.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? NAN : values[values.size() / 2];
}

// A recording the speed is measured on, and the slant its lines are decoded at.
struct SpeedRecording {
    std::string name;
    std::vector<int16_t> audio;
    double slant = kNominalSlant;
    bool anotherEncoders = false; // made by the other encoder, or in its ways
};

// The clean faxes of a chart with a real one's detail from either encoder
// (the second with both conventions of the phasing pulse, with the carrier's
// phase jumping wherever the frequency changes, as plain encoders write it,
// with a DC offset, and in the other encoder's ways), and the other
// encoder's own recordings at the rate, where they are found.
std::vector<SpeedRecording> speedRecordings(double rate)
{
    const Picture chart = faxsynth::detailedChart(1810, 600);
    FaxParams params;
    params.sampleRate = rate;
    const faxsynth::EncoderStyle ways = faxsynth::otherEncodersWays();
    std::vector<SpeedRecording> recordings = {
        {"bench_encoder", faxsynth::synthesizeFax(chart, params)},
        {"second_encoder", faxsynth::encodeIndependently(chart, params)},
        {"second_encoder_pulse_straddling",
         faxsynth::encodeIndependently(chart, params, {.pulse = faxsynth::PhasingPulse::StraddlingLineStart})},
        {"second_encoder_phase_jumps", faxsynth::encodeIndependently(chart, params, {.phaseJumps = true})},
        {"second_encoder_dc_offset_quarter_scale", faxsynth::encodeIndependently(chart, params, {.dcOffset = 0.25})},
        {"second_encoder_other_encoders_ways", faxsynth::encodeIndependently(chart, params, ways),
         faxsynth::slantForLine(faxsynth::independentTiming(params, ways).lineSeconds, params.lpm), true}};
    for (const faxsynth::OtherEncoderRecording &found : faxsynth::otherEncoderRecordings()) {
        faxsynth::Recording recording = faxsynth::readWav(found.audioPath);
        const Picture source = faxsynth::readGreyPng(found.picturePath);
        if (recording.sampleRate != static_cast<int>(rate) || source.width == 0)
            continue;
        const std::optional<faxsynth::LineTiming> timing =
            faxsynth::fittedTiming(faxsynth::IdealTimingDemodulator(recording.samples, rate), 120, source);
        recordings.push_back({"other_encoder_" + found.name, std::move(recording.samples),
                              timing ? faxsynth::slantForLine(timing->lineSeconds, 120) : kNominalSlant, true});
    }
    return recordings;
}

// The engine against the plainest decoder by processor time on each of
// those recordings: round after round, each recording by the engine and
// then by the yardstick, and the median round's ratio, so that what else
// the machine does falls on both alike (each round begins at another
// recording, so that none is always measured first). Beside it, what a
// second of each recording costs the engine against a second of the bench's
// own fax, each at the least of its rounds (where the least of other work
// fell on it): another encoder's recording costs no more.
void measureSpeedOnEncoders(EngineSession &session, const std::vector<double> &rates)
{
    constexpr int kRounds = 7;
    for (double rate : rates) {
        const std::vector<SpeedRecording> recordings = speedRecordings(rate);
        std::vector<std::vector<double>> ratios(recordings.size());
        std::vector<double> leastCost(recordings.size(), INFINITY); // processor seconds an audio second
        for (int round = 0; round < kRounds; ++round)
            for (size_t k = 0; k < recordings.size(); ++k) {
                const size_t r = (k + static_cast<size_t>(round)) % recordings.size();
                const SpeedRecording &recording = recordings[r];
                const double speed = engineCpuSpeed(session, recording.audio, rate, recording.slant);
                leastCost[r] = std::min(leastCost[r], 1.0 / speed);
                ratios[r].push_back(speed / plainestDecoderCpuSpeed(recording.audio, rate));
            }
        for (size_t r = 0; r < recordings.size(); ++r) {
            const std::string at = "_" + recordings[r].name + "_" + rateName(rate);
            const auto [least, most] = std::minmax_element(ratios[r].begin(), ratios[r].end());
            figure("speed_ratio_to_plainest_decoder_cpu_time_median_of_" + std::to_string(kRounds) + at,
                   median(ratios[r]), 2, atLeast(rate < 20000.0 ? 1.2 : 1.8));
            figure("speed_ratio_to_plainest_decoder_cpu_time_least" + at, *least, 2);
            figure("speed_ratio_to_plainest_decoder_cpu_time_most" + at, *most, 2);
            if (r > 0)
                figure("cpu_time_per_audio_second_to_bench_fax_least_of_" + std::to_string(kRounds) + at,
                       leastCost[r] / leastCost[0], 2,
                       recordings[r].anotherEncoders ? std::optional<Bound>(atMost(1.0)) : std::nullopt);
        }
        machineLoad("after_speed_rounds_" + rateName(rate));
    }
}

// Milliseconds of processor time a second of a fax costs (the least of kSpeedRuns).
double faxCostMs(EngineSession &session, const Picture &chart, double snr)
{
    FaxParams params;
    params.snrDb = snr;
    params.seed = 500;
    double least = INFINITY;
    for (int run = 0; run < kSpeedRuns; ++run) {
        const Outcome outcome = receive(session, chart, params);
        least = std::min(least, 1000.0 * outcome.cpuSeconds / outcome.audioSeconds);
    }
    return least;
}

// The same for noise in Auto mode, where no picture is under way (what a
// station decodes most of the day).
double waitingCostMs(EngineSession &session)
{
    constexpr double kRate = 11025.0, kSeconds = 600.0;
    session.configure(kNominalSlant, 120);
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(kSeconds, kRate, 0.0, 31);
    double least = INFINITY;
    for (int run = 0; run < kSpeedRuns; ++run) {
        DoFaxStop();
        const double cpuBefore = processCpuSeconds();
        session.decode(noise, static_cast<int>(kRate), 600.0);
        least = std::min(least, 1000.0 * (processCpuSeconds() - cpuBefore) / kSeconds);
    }
    return least;
}

// What waiting and weak signals cost against a clean fax, a second of audio
// for a second of audio, at 11025 Hz.
void measureCost(EngineSession &session, const Picture &chart)
{
    const double clean = faxCostMs(session, chart, INFINITY);
    figure("cpu_ms_per_audio_second_clean_fax", clean, 2);
    const double waiting = waitingCostMs(session);
    figure("cpu_ms_per_audio_second_waiting_on_noise", waiting, 2);
    figure("cost_to_clean_fax_waiting_on_noise", waiting / clean, 2, atMost(2.0));
    for (double snr : {5.0, 0.0, -3.0}) {
        const double weak = faxCostMs(session, chart, snr);
        figure("cpu_ms_per_audio_second_fax_" + dbName(snr), weak, 2);
        figure("cost_to_clean_fax_fax_" + dbName(snr), weak / clean, 2, atMost(3.0));
    }
}

// A digest (64-bit FNV-1a) of every picture a decode finished: speed work on
// the decoder must leave it the same to the last bit.
void pictureDigest(const std::string &name, const faxsynth::DecodeResult &result)
{
    uint64_t digest = 14695981039346656037ull;
    for (const faxsynth::ReceivedFax &fax : result.finished)
        for (uint8_t grey : fax.grey)
            digest = (digest ^ grey) * 1099511628211ull;
    std::printf("%s = %016llx\n", name.c_str(), static_cast<unsigned long long>(digest));
    std::fflush(stdout);
}

// Free run on noise (a receiver left on with nothing sent paints from the
// first sample): the weakest signal there is, so the costliest decoding.
void measureNoiseSpeed(EngineSession &session)
{
    constexpr double kRate = 11025.0, kSeconds = 600.0;
    session.configure(kNominalSlant, 120);
    SetFaxSettings(0, 0, 0, 1, 1, kNominalSlant); // automatic, free run
    DoFaxStop();
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(kSeconds, kRate, 0.0, 21);
    double speed = 0.0, cpuSpeed = 0.0;
    for (int run = 0; run < kSpeedRuns; ++run) {
        const double cpuBefore = processCpuSeconds();
        faxsynth::DecodeResult result = session.decode(noise, static_cast<int>(kRate), 600.0);
        cpuSpeed = std::max(cpuSpeed, kSeconds / (processCpuSeconds() - cpuBefore));
        speed = std::max(speed, kSeconds / result.wallSeconds);
        DoFaxStop();
    }
    figure("free_run_noise_x_realtime_11025Hz", speed, 1);
    figure("free_run_noise_x_realtime_cpu_time_11025Hz", cpuSpeed, 1);
    session.configure(kNominalSlant, 120);
}

// The correlations that must not fall, by SNR.
std::optional<Bound> correlationFloor(double snr)
{
    for (auto [at, least] : {std::pair{10.0, 0.979}, {5.0, 0.980}, {0.0, 0.953}, {-3.0, 0.885}})
        if (snr == at)
            return atLeast(least);
    return std::nullopt;
}

void measureNoise(EngineSession &session, const Picture &chart)
{
    for (double snr : {40.0, 20.0, 10.0, 5.0, 0.0, -3.0}) {
        FaxParams params;
        params.snrDb = snr;
        params.seed = static_cast<uint32_t>(100 + snr);
        Outcome outcome = receive(session, chart, params);
        std::string at = "_" + dbName(snr);
        figure("correlation" + at, outcome.alignment.correlation, 4, correlationFloor(snr));
        figure("mean_abs_grey_error" + at, outcome.alignment.meanAbsoluteError, 2);
        figure("starts" + at, outcome.result.starts, 0);
        figure("finished_pictures" + at, static_cast<double>(outcome.result.finished.size()), 0);
        pictureDigest("picture_digest" + at, outcome.result);
    }
}

void measureStripes(EngineSession &session)
{
    for (int width : {100, 900}) {
        Picture picture = faxsynth::testChart(1810, 40);
        faxsynth::drawStripes(picture, 60, width, 8, 32);
        for (double snr : {double(INFINITY), 10.0, 0.0}) {
            FaxParams params;
            params.phasingLines = 20;
            params.snrDb = snr;
            Outcome outcome = receive(session, picture, params);
            double contrast = outcome.aligned.empty()
                ? 0.0
                : faxsynth::stripeContrast(outcome.aligned, picture.width, 60, width, 10, 30);
            figure("stripe_contrast_2px_" + std::to_string(width) + "_columns_" +
                       (std::isfinite(snr) ? dbName(snr) : std::string("clean")),
                   contrast, 1);
        }
    }
}

// Recordings from the second encoder (its own timing conventions, exact
// phase, lines not a whole number of samples at 11025 Hz), with the phasing
// pulse at the line start and straddling it. Clean ones of pictures with a
// real chart's fine detail, beside what a plain demodulator with ideal timing
// makes of the same audio: the correlation with the source where the engine
// put the picture, and how far its columns lie from where they were sent.
// Then fine stripes with and without noise.
void measureIndependentEncoder(EngineSession &session)
{
    constexpr int kPhasingLines = 30;
    const std::vector<std::pair<std::string, Picture>> pictures = {{"chart", faxsynth::detailedChart(1810, 300)},
                                                                   {"bars", faxsynth::barPattern(1810, 100)}};
    using faxsynth::PhasingPulse;
    for (auto [pulse, pulseName] :
         {std::pair{PhasingPulse::AtLineStart, ""}, std::pair{PhasingPulse::StraddlingLineStart, "_pulse_straddling"}})
        for (double rate : {11025.0, 48000.0})
            for (const auto &[name, picture] : pictures) {
                FaxParams params;
                params.sampleRate = rate;
                params.phasingLines = kPhasingLines;
                const std::vector<int16_t> audio = faxsynth::encodeIndependently(picture, params, {.pulse = pulse});
                session.configure(kNominalSlant, params.lpm);
                DoFaxStop();
                const faxsynth::DecodeResult result = session.decode(audio, static_cast<int>(rate), 600.0);
                const std::string at = "_" + name + "_" + rateName(rate) + pulseName;
                double placed = 0.0, offset = NAN;
                if (!result.finished.empty()) {
                    faxsynth::Alignment where;
                    where.firstPictureRow = kPhasingLines;
                    placed = faxsynth::correlation(
                        faxsynth::alignedPicture(result.finished.front(), where, picture.width, picture.height),
                        picture.grey);
                    offset = faxsynth::columnOffset(result.finished.front(), picture, kPhasingLines);
                }
                const double ideal = faxsynth::correlation(
                    faxsynth::demodulateWithIdealTiming(audio, rate, faxsynth::independentTiming(params), picture.width,
                                                        picture.height),
                    picture.grey);
                figure("independent_clean_correlation" + at, placed);
                figure("independent_clean_correlation_ideal_timing_plain" + at, ideal);
                figure("independent_clean_correlation_shortfall" + at, ideal - placed, 4, atMost(0.01));
                figure("independent_clean_column_offset" + at, offset, 2);
                figure("independent_clean_column_shift_px" + at, std::fabs(offset), 2, atMost(0.5));
            }
    // Two-element stripes over 900 columns, clean and where the noise calls
    // for the channel's narrowing and then the trellis; at 5 dB, the least
    // of five noises too.
    Picture striped = faxsynth::testChart(1810, 40);
    faxsynth::drawStripes(striped, 60, 900, 8, 32);
    auto stripeContrast = [&](double snr, uint32_t seed) {
        FaxParams params;
        params.phasingLines = 20;
        params.snrDb = snr;
        params.seed = seed;
        session.configure(kNominalSlant, params.lpm);
        DoFaxStop();
        const faxsynth::DecodeResult result =
            session.decode(faxsynth::encodeIndependently(striped, params), static_cast<int>(params.sampleRate), 600.0);
        if (result.finished.empty())
            return 0.0;
        const faxsynth::Alignment alignment =
            faxsynth::alignWithSource(result.finished.front(), striped, params.phasingLines);
        return faxsynth::stripeContrast(
            faxsynth::alignedPicture(result.finished.front(), alignment, striped.width, striped.height), striped.width,
            60, 900, 10, 30);
    };
    auto stripeFloor = [](double snr) -> std::optional<Bound> {
        if (!std::isfinite(snr))
            return atLeast(230.0);
        return snr == 5.0 ? std::optional<Bound>(atLeast(100.0)) : std::nullopt;
    };
    for (double snr : {double(INFINITY), 10.0, 5.0})
        figure(std::string("independent_stripe_contrast_2px_900_columns_") +
                   (std::isfinite(snr) ? dbName(snr) : std::string("clean")),
               stripeContrast(snr, static_cast<uint32_t>(40 + snr)), 1, stripeFloor(snr));
    double least = INFINITY;
    for (uint32_t seed = 45; seed < 45 + 5 * 17; seed += 17)
        least = std::min(least, stripeContrast(5.0, seed));
    figure("independent_stripe_contrast_2px_900_columns_5dB_least_of_5", least, 1);
}

// A clean recording from another encoder held against the source and what
// a plain demodulator with ideal timing makes of it: the correlation where
// the engine put the picture, the ideal demodulator's on the bitmap's
// columns (the yardstick; an 1809-element picture shares some of the 1810
// columns between two elements however it is decoded) and at the source's
// own elements, how far the picture lies from where it was sent (column 0
// at the phasing pulse's centre), and its thin vertical lines.
void printAgainstIdeal(const std::string &at, const faxsynth::AgainstIdeal &measured)
{
    figure("correlation" + at, measured.correlation);
    figure("correlation_ideal_timing_plain_bitmap_columns" + at, measured.ideal);
    figure("correlation_ideal_timing_plain_source_elements" + at, measured.idealAtSourceWidth);
    figure("correlation_shortfall" + at, measured.shortfall(), 4, atMost(0.01));
    figure("correlation_shortfall_to_source_elements" + at, measured.idealAtSourceWidth - measured.correlation);
    figure("column_offset" + at, measured.columnOffset, 2);
    figure("column_shift_px" + at, std::fabs(measured.columnOffset), 2, atMost(0.5));
    figure("column_shift_px_first_fifth_of_rows" + at, std::fabs(measured.topColumnOffset), 2, atMost(0.5));
    figure("column_shift_px_last_fifth_of_rows" + at, std::fabs(measured.bottomColumnOffset), 2, atMost(0.5));
    figure("thin_line_elements" + at, measured.thinElements, 0);
    figure("thin_line_elements_below_half_the_ideal_depth" + at, measured.faintThinElements, 0, atMost(0));
    figure("thin_line_least_depth" + at, measured.leastThinDepth, 2);
}

// Decoded with the slant set for the encoder's lines, as a user sets it, or
// (asComes) with the slant left as it comes.
faxsynth::AgainstIdeal decodeAgainstIdeal(EngineSession &session, const std::vector<int16_t> &audio, double rate,
                                          const Picture &source, const faxsynth::LineTiming &timing,
                                          bool asComes = false)
{
    session.configure(asComes ? kNominalSlant : faxsynth::slantForLine(timing.lineSeconds, 120), 120);
    DoFaxStop();
    const faxsynth::DecodeResult result = session.decode(audio, static_cast<int>(rate), 600.0);
    if (result.finished.empty())
        return {};
    return faxsynth::againstIdeal(result.finished.front(), source, faxsynth::IdealTimingDemodulator(audio, rate),
                                  timing);
}

// The other encoder's recordings (where found), then the second encoder in
// that encoder's ways at a rate where its lines are not half a second and
// at one where they are.
void measureOtherEncoder(EngineSession &session)
{
    const std::vector<faxsynth::OtherEncoderRecording> recordings = faxsynth::otherEncoderRecordings();
    if (recordings.empty())
        std::printf("other_encoder = none measured: no recordings (RIVADUR_OTHER_ENCODER names their folder)\n");
    for (const faxsynth::OtherEncoderRecording &found : recordings) {
        const faxsynth::Recording recording = faxsynth::readWav(found.audioPath);
        const Picture source = faxsynth::readGreyPng(found.picturePath);
        const std::optional<faxsynth::LineTiming> timing = faxsynth::fittedTiming(
            faxsynth::IdealTimingDemodulator(recording.samples, recording.sampleRate), 120, source);
        if (!timing) {
            std::printf("other_encoder_%s = not measured: no phasing lines found\n", found.name.c_str());
            continue;
        }
        figure("other_encoder_line_samples_" + found.name, timing->lineSeconds * recording.sampleRate, 3);
        printAgainstIdeal("_other_encoder_" + found.name,
                          decodeAgainstIdeal(session, recording.samples, recording.sampleRate, source, *timing));
        printAgainstIdeal("_other_encoder_slant_as_it_comes_" + found.name,
                          decodeAgainstIdeal(session, recording.samples, recording.sampleRate, source, *timing, true));
    }
    const faxsynth::EncoderStyle ways = faxsynth::otherEncodersWays();
    for (double rate : {11025.0, 48000.0})
        for (const auto &[name, picture] : {std::pair{"chart", faxsynth::detailedChart(1809, 300)},
                                            std::pair{"bars", faxsynth::barPattern(1809, 100)}}) {
            FaxParams params;
            params.sampleRate = rate;
            params.phasingLines = 20;
            const std::vector<int16_t> audio = faxsynth::encodeIndependently(picture, params, ways);
            const std::string at = std::string(name) + "_" + rateName(rate);
            printAgainstIdeal(
                "_second_encoder_other_encoders_ways_" + at,
                decodeAgainstIdeal(session, audio, rate, picture, faxsynth::independentTiming(params, ways)));
            printAgainstIdeal(
                "_second_encoder_other_encoders_ways_slant_as_it_comes_" + at,
                decodeAgainstIdeal(session, audio, rate, picture, faxsynth::independentTiming(params, ways), true));
        }
    machineLoad("after_other_encoder");
}

// Start and stop in each of ten faxes of the picture at an SNR (IOC 576 and
// 288 in turn): how many had their start found, and their stop too.
std::pair<int, int> detections(EngineSession &session, const Picture &picture, double snr, uint32_t firstSeed)
{
    constexpr int kRuns = 10;
    int started = 0, both = 0;
    for (int run = 0; run < kRuns; ++run) {
        FaxParams params;
        params.snrDb = snr;
        params.phasingLines = 20;
        params.seed = firstSeed + static_cast<uint32_t>(run);
        params.ioc = run % 2 ? 288 : 576;
        Outcome outcome = receive(session, picture, params);
        bool stopSeen = outcome.result.finished.size() == 1 &&
            std::abs(outcome.result.finished[0].lineCount - (params.phasingLines + picture.height)) <= 3;
        started += outcome.result.starts == 1 ? 1 : 0;
        both += outcome.result.starts == 1 && stopSeen ? 1 : 0;
    }
    return {started, both};
}

// Short faxes down to -5 dB, and 200-line faxes at the lowest SNRs.
void measureDetection(EngineSession &session)
{
    Picture small = faxsynth::testChart(1810, 40);
    for (double snr : {10.0, 5.0, 0.0, -3.0, -5.0}) {
        auto [started, both] = detections(session, small, snr, 1000);
        figure("start_detected_of_10_" + dbName(snr), started, 0);
        figure("start_and_stop_detected_of_10_" + dbName(snr), both, 0);
    }
    Picture chart = faxsynth::testChart(1810, 200);
    for (double snr : {-5.0, -6.0}) {
        auto [started, both] = detections(session, chart, snr, 2000);
        figure("start_detected_of_10_200_lines_" + dbName(snr), started, 0);
        figure("start_and_stop_detected_of_10_200_lines_" + dbName(snr), both, 0, atLeast(10));
    }
}

// Where the decoded picture's columns sit against where they were sent, over
// five faxes at each SNR whose start was found.
void measureAlignment(EngineSession &session)
{
    Picture chart = faxsynth::testChart(1810, 40);
    constexpr int kRuns = 5;
    for (double snr : {double(INFINITY), 10.0, 5.0, 0.0, -3.0, -4.0, -5.0, -6.0}) {
        double lowest = EngineSession::kColumns, highest = -EngineSession::kColumns;
        int found = 0;
        for (int run = 0; run < kRuns; ++run) {
            FaxParams params;
            params.snrDb = snr;
            params.seed = static_cast<uint32_t>(3000 + run);
            Outcome outcome = receive(session, chart, params);
            if (outcome.result.starts != 1 || outcome.result.finished.empty())
                continue;
            double column = faxsynth::columnOffset(outcome.result.finished.front(), chart, params.phasingLines);
            lowest = std::min(lowest, column);
            highest = std::max(highest, column);
            ++found;
        }
        std::string at = "_" + (std::isfinite(snr) ? dbName(snr) : std::string("clean"));
        figure("column_offset_lowest" + at, found ? lowest : NAN, 1);
        figure("column_offset_highest" + at, found ? highest : NAN, 1);
        figure("column_offset_faxes_started_of_5" + at, found, 0);
    }
}

void measureFalseStarts(EngineSession &session)
{
    session.configure(kNominalSlant, 120);
    DoFaxStop();
    for (double snr : {20.0, 0.0, -5.0}) {
        std::vector<int16_t> noise = faxsynth::synthesizeNoise(600.0, 11025.0, snr, 77);
        faxsynth::DecodeResult result = session.decode(noise, 11025, 600.0);
        figure("false_starts_10min_noise_level_of_" + dbName(snr), result.starts, 0, atMost(0));
    }
}

// Real audio off the air that is not fax (when found beside the sources):
// Auto mode finds no start in any of it.
void measureOffAir(EngineSession &session)
{
    const std::vector<std::string> paths = faxsynth::offAirRecordings();
    if (paths.empty()) {
        std::printf("false_starts_off_air = none measured: no recordings (RIVADUR_REAL_AUDIO names their folder)\n");
        return;
    }
    session.configure(kNominalSlant, 120);
    int starts = 0;
    double seconds = 0.0;
    for (const std::string &path : paths) {
        const faxsynth::Recording recording = faxsynth::readWav(path);
        DoFaxStop();
        const faxsynth::DecodeResult result = session.decode(recording.samples, recording.sampleRate, 600.0);
        figure("false_starts_off_air_" + std::filesystem::path(path).stem().string(), result.starts, 0, atMost(0));
        starts += result.starts;
        seconds += static_cast<double>(recording.samples.size()) / std::max(recording.sampleRate, 1);
    }
    figure("false_starts_off_air_all_" + std::to_string(paths.size()) + "_recordings_" +
               std::to_string(std::lround(seconds)) + "s",
           starts, 0, atMost(0));
}

// Fading, clicks, drift, a centre of 1750 Hz and a white margin together,
// against the same chart and noise without them.
void measureShortwave(EngineSession &session, const Picture &chart)
{
    FaxParams plain;
    plain.snrDb = 10.0;
    plain.seed = 110;
    Outcome reference = receive(session, chart, plain);
    FaxParams hf = plain;
    hf.fadingDepthDb = 10.0;
    hf.clicksPerSecond = 5.0;
    hf.driftHz = 30.0;
    hf.mistuneHz = 1750.0 - 1900.0;
    Picture margined = faxsynth::withWhiteMargin(chart);
    Outcome impaired = receive(session, margined, hf);
    figure("correlation_10dB_without_impairments", reference.alignment.correlation);
    figure("correlation_10dB_fading_clicks_drift_1750Hz_margin", impaired.alignment.correlation);
    figure("correlation_loss_to_impairments", reference.alignment.correlation - impaired.alignment.correlation);
    for (auto [name, set] : std::vector<std::pair<std::string, std::function<void(FaxParams &)>>>{
             {"fading_10dB", [](FaxParams &p) { p.fadingDepthDb = 10.0; }},
             {"clicks_5_a_second", [](FaxParams &p) { p.clicksPerSecond = 5.0; }},
             {"drift_30Hz", [](FaxParams &p) { p.driftHz = 30.0; }},
             {"centre_1750Hz", [](FaxParams &p) { p.mistuneHz = -150.0; }}}) {
        FaxParams one = plain;
        set(one);
        figure("correlation_10dB_" + name, receive(session, chart, one).alignment.correlation);
    }
    figure("correlation_10dB_white_margin", receive(session, margined, plain).alignment.correlation);
}

// Clicks on a signal fading 20 dB down and back (where its troughs call for
// the trellis), beside clicks alone and fading alone, on a chart with a
// real one's fine detail and text: a click damages only the pixels it hits.
void measureStreaks(EngineSession &session)
{
    const Picture chart = faxsynth::detailedChart(1810, 400);
    for (const auto &[name, fadingDb, clicks] : std::vector<std::tuple<std::string, double, double>>{
             {"clicks", 0.0, 5.0}, {"fading", 20.0, 0.0}, {"fading_clicks", 20.0, 5.0}}) {
        FaxParams params;
        params.snrDb = 20.0;
        params.seed = 120;
        params.fadingDepthDb = fadingDb;
        params.clicksPerSecond = clicks;
        const Outcome outcome = receive(session, chart, params);
        const faxsynth::Streaks found =
            outcome.aligned.empty() ? faxsynth::Streaks{-1, -1} : faxsynth::streaks(outcome.aligned, chart);
        figure("streak_longest_px_20dB_" + name, found.longest, 0);
        figure("streak_pixels_20dB_" + name, static_cast<double>(found.pixels), 0);
        figure("correlation_20dB_detailed_chart_" + name, outcome.alignment.correlation);
    }
}

// A fax over the channel: synthesised clean, then sent through it.
Outcome receiveOverChannel(EngineSession &session, const Picture &picture, const FaxParams &params,
                           const faxsynth::HfChannelParams &channel)
{
    session.configure(kNominalSlant, params.lpm);
    DoFaxStop();
    const std::vector<int16_t> audio =
        faxsynth::throughHfChannel(faxsynth::synthesizeFax(picture, params), params.sampleRate, channel);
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

// The correlation of a received picture with its source where the engine
// placed it: its left edge at `edge`, its first row after the phasing lines,
// each within a few columns or rows.
double placedCorrelation(const faxsynth::ReceivedFax &fax, const Picture &source, int phasingLines, double edge)
{
    double best = 0.0;
    for (int rowShift = -2; rowShift <= 2; ++rowShift)
        for (int columnShift = -4; columnShift <= 4; ++columnShift) {
            faxsynth::Alignment at;
            at.pulseColumn = static_cast<int>(std::lround(edge)) + columnShift;
            at.firstPictureRow = phasingLines + rowShift;
            best = std::max(
                best,
                faxsynth::correlation(faxsynth::alignedPicture(fax, at, source.width, source.height), source.grey));
        }
    return best;
}

// How many pictures a run gave and each one's rows, against the fax's own
// (one picture of the fax's length is right).
void printPictures(const std::string &name, const faxsynth::DecodeResult &result, int64_t faxLines)
{
    std::printf("%s = %zu (lines", name.c_str(), result.finished.size());
    for (const faxsynth::ReceivedFax &fax : result.finished)
        std::printf(" %lld", static_cast<long long>(fax.lineCount));
    std::printf(" of %lld; starts %d)\n", static_cast<long long>(faxLines), result.starts);
    std::fflush(stdout);
}

// The engine's log since the last read, and what it says where the
// picture followed the line length its phasing lines showed and where the
// stop signal moved the picture.
std::string engineLog()
{
    static std::vector<char> text(DVD_SYSLOG_BLOCK);
    get_syslog_text(text.data());
    return text.data();
}

constexpr const char *kFollowedTheLineLength = "the picture follows them";
constexpr const char *kMovedByTheStop = "Stop signal moves the picture";

bool says(const std::string &log, const char *words)
{
    return log.find(words) != std::string::npos;
}

bool followedTheLineLength()
{
    return says(engineLog(), kFollowedTheLineLength);
}

// A 300-line chart over two fading paths under each standard condition, at
// 10 and 20 dB, twenty seeds each: where the picture's left edge lands (the
// phasing), whether its start and stop are found, and how well the picture
// correlates where it is; how many followed a line length of their
// phasing lines (the chart's lines are exact: none should), and how many
// the stop signal moved.
void measureMultipath(EngineSession &session, int firstSeed)
{
    const Picture chart = faxsynth::testChart(1810, 300);
    constexpr int kSeeds = 20;
    const std::string ofSeeds = "_of_" + std::to_string(kSeeds);
    constexpr double kPhasedPx = 3.0;
    int phasedRuns = 0, followedRuns = 0, movedRuns = 0, runs = 0;
    engineLog(); // what it said before is read away
    for (const faxsynth::MultipathCondition &condition : faxsynth::standardConditions())
        for (double snr : {10.0, 20.0}) {
            int phased = 0, started = 0, stopped = 0, followed = 0, moved = 0;
            double worst = 0.0, leastCorrelation = 1.0, sumCorrelation = 0.0;
            for (int seed = 0; seed < kSeeds; ++seed) {
                FaxParams params;
                faxsynth::HfChannelParams channel;
                channel.condition = condition;
                channel.snrDb = snr;
                channel.seed = static_cast<uint32_t>(firstSeed + seed);
                const Outcome outcome = receiveOverChannel(session, chart, params, channel);
                const std::string log = engineLog();
                followed += says(log, kFollowedTheLineLength) ? 1 : 0;
                moved += says(log, kMovedByTheStop) ? 1 : 0;
                const std::string at =
                    "_" + condition.name + "_" + dbName(snr) + "_seed" + std::to_string(channel.seed);
                double offset = NAN, placed = 0.0;
                if (!outcome.result.finished.empty()) {
                    offset = faxsynth::leftEdge(outcome.result.finished.front(), chart, params.phasingLines);
                    placed = placedCorrelation(outcome.result.finished.front(), chart, params.phasingLines, offset);
                }
                figure("multipath_left_edge_px" + at, offset, 1);
                figure("multipath_correlation" + at, placed);
                printPictures("multipath_pictures" + at, outcome.result, params.phasingLines + chart.height);
                const bool stopSeen = outcome.result.finished.size() == 1 &&
                    std::abs(outcome.result.finished[0].lineCount - (params.phasingLines + chart.height)) <= 3;
                phased += std::fabs(offset) <= kPhasedPx ? 1 : 0;
                worst = std::max(worst, std::isnan(offset) ? INFINITY : std::fabs(offset));
                started += outcome.result.starts == 1 ? 1 : 0;
                stopped += stopSeen ? 1 : 0;
                leastCorrelation = std::min(leastCorrelation, placed);
                sumCorrelation += placed;
            }
            const std::string at = "_" + condition.name + "_" + dbName(snr);
            figure("multipath_phased_within_3px" + ofSeeds + at, phased, 0, atLeast(kSeeds));
            figure("multipath_left_edge_worst_px" + at, worst, 1);
            figure("multipath_start_found" + ofSeeds + at, started, 0, atLeast(kSeeds));
            figure("multipath_stop_found" + ofSeeds + at, stopped, 0, atLeast(kSeeds));
            figure("multipath_correlation_least" + at, leastCorrelation);
            figure("multipath_correlation_mean" + at, sumCorrelation / kSeeds);
            figure("multipath_line_length_followed" + ofSeeds + at, followed, 0);
            figure("multipath_moved_by_the_stop" + ofSeeds + at, moved, 0);
            phasedRuns += phased;
            followedRuns += followed;
            movedRuns += moved;
            runs += kSeeds;
        }
    figure("multipath_phased_within_3px_of_" + std::to_string(runs), phasedRuns, 0, atLeast(runs));
    figure("multipath_line_length_followed_of_" + std::to_string(runs), followedRuns, 0, atMost(0));
    figure("multipath_moved_by_the_stop_of_" + std::to_string(runs), movedRuns, 0);
}

// Clean audio of a fax (at 11025 Hz, 120 lines a minute) over two fading
// paths, decoded in Auto mode at the slant.
faxsynth::DecodeResult decodeOverPaths(EngineSession &session, const std::vector<int16_t> &clean, double slant,
                                       const faxsynth::MultipathCondition &condition, double snr, int seed)
{
    const FaxParams params;
    faxsynth::HfChannelParams channel;
    channel.condition = condition;
    channel.snrDb = snr;
    channel.seed = static_cast<uint32_t>(seed);
    session.configure(slant, params.lpm);
    DoFaxStop();
    return session.decode(faxsynth::throughHfChannel(clean, params.sampleRate, channel),
                          static_cast<int>(params.sampleRate), 600.0);
}

// A 120-row chart whose lines are 100 parts per million long and short (a
// sound card's clock), and as long as the slant lays them out, over each
// standard condition at 10 and 20 dB, twenty seeds each, with the slant as it
// comes: how often the phasing lines' length is followed, and how far the
// picture slants (columns between its first and last 30 rows apart, 75 rows
// apart). Lines of the nominal length should never be followed, and where
// they are the picture must not slant.
void measureLineLength(EngineSession &session, int firstSeed)
{
    const Picture chart = faxsynth::testChart(1810, 120);
    constexpr int kSeeds = 20;
    constexpr double kStraightPx = 1.5;
    const std::string ofSeeds = "_of_" + std::to_string(kSeeds);
    followedTheLineLength();
    int exactFollowed = 0, exactRuns = 0;
    for (double ppm : {0.0, 100.0, -100.0}) {
        FaxParams params;
        params.ppm = ppm;
        const std::vector<int16_t> clean = faxsynth::synthesizeFax(chart, params);
        const std::string lines = ppm == 0.0 ? "exact" : (ppm > 0.0 ? "100ppm_long" : "100ppm_short");
        for (const faxsynth::MultipathCondition &condition : faxsynth::standardConditions())
            for (double snr : {10.0, 20.0}) {
                int followed = 0, straight = 0;
                double worst = 0.0;
                std::vector<double> drifts;
                for (int seed = 0; seed < kSeeds; ++seed) {
                    const faxsynth::DecodeResult result =
                        decodeOverPaths(session, clean, kNominalSlant, condition, snr, firstSeed + seed);
                    followed += followedTheLineLength() ? 1 : 0;
                    double drift = NAN;
                    if (result.finished.size() == 1) {
                        const faxsynth::Alignment at =
                            faxsynth::alignWithSource(result.finished[0], chart, params.phasingLines);
                        drift = faxsynth::measureDrift(
                            faxsynth::alignedPicture(result.finished[0], at, chart.width, chart.height), chart, 30);
                    }
                    straight += std::fabs(drift) <= kStraightPx ? 1 : 0;
                    drifts.push_back(std::isnan(drift) ? INFINITY : std::fabs(drift));
                    worst = std::max(worst, std::isnan(drift) ? INFINITY : std::fabs(drift));
                }
                const std::string at = "_" + lines + "_" + condition.name + "_" + dbName(snr);
                figure("line_length_followed" + ofSeeds + at, followed, 0);
                figure("line_length_straight_within_1.5px" + ofSeeds + at, straight, 0);
                std::nth_element(drifts.begin(), drifts.begin() + kSeeds / 2, drifts.end());
                figure("line_length_drift_median_px" + at, drifts[kSeeds / 2], 1);
                figure("line_length_drift_worst_px" + at, worst, 1);
                if (ppm == 0.0) {
                    exactFollowed += followed;
                    exactRuns += kSeeds;
                }
            }
    }
    figure("line_length_followed_exact_lines_of_" + std::to_string(exactRuns), exactFollowed, 0, atMost(0));
    machineLoad("after_line_length");
}

// Clean fax audio through each standard condition at 10 and 20 dB, twenty
// seeds each (from the first seed on), decoded at the slant; each condition
// and SNR's pictures are handed on together with the name that tells them
// apart, and whether the stop signal moved each.
void decodeOverEachCondition(
    EngineSession &session, int firstSeed, const std::vector<int16_t> &clean, double slant,
    const std::function<void(const std::string &at, const std::vector<faxsynth::DecodeResult> &,
                             const std::vector<bool> &movedByTheStop)> &take)
{
    constexpr int kSeeds = 20;
    for (const faxsynth::MultipathCondition &condition : faxsynth::standardConditions())
        for (double snr : {10.0, 20.0}) {
            std::vector<faxsynth::DecodeResult> results;
            std::vector<bool> moved;
            engineLog(); // what it said before is read away
            for (int seed = 0; seed < kSeeds; ++seed) {
                results.push_back(decodeOverPaths(session, clean, slant, condition, snr, firstSeed + seed));
                moved.push_back(says(engineLog(), kMovedByTheStop));
            }
            take("_" + condition.name + "_" + dbName(snr), results, moved);
        }
}

// Of a run of decodes: how many were started once, gave one picture, and of
// those how many lie within a bound of where they were sent; the worst left
// edge (infinite where there was no single picture); and which runs (by
// their place in the run) lie beyond the bound, with their left edges.
struct PlacedPictures {
    int started = 0;
    int pictures = 0;
    int right = 0;
    double worstPx = 0.0;
    std::vector<std::pair<int, double>> beyond;
};

// The left edge of a run's picture, where it gave one.
double leftEdgeOfOne(const faxsynth::DecodeResult &result, const Picture &chart, int firstRow)
{
    return result.finished.size() == 1 ? faxsynth::leftEdge(result.finished[0], chart, firstRow) : NAN;
}

PlacedPictures placePictures(const std::vector<faxsynth::DecodeResult> &results, const Picture &chart, int firstRow,
                             double boundPx)
{
    PlacedPictures placed;
    for (const faxsynth::DecodeResult &result : results) {
        const double edge = leftEdgeOfOne(result, chart, firstRow);
        placed.started += result.starts == 1 ? 1 : 0;
        placed.pictures += result.finished.size() == 1 ? 1 : 0;
        const bool right = result.starts == 1 && std::fabs(edge) <= boundPx;
        placed.right += right ? 1 : 0;
        placed.worstPx = std::max(placed.worstPx, std::isnan(edge) ? INFINITY : std::fabs(edge));
        if (!right)
            placed.beyond.emplace_back(static_cast<int>(&result - results.data()), edge);
    }
    return placed;
}

// The seeds of runs (by their place in the run) with their left edges
// ("nan" where there was no single picture or more than one start), so that
// a held-out check names the faxes to look at.
void printSeeds(const std::string &name, const std::vector<std::pair<int, double>> &runs, int firstSeed)
{
    if (runs.empty())
        return;
    std::printf("%s =", name.c_str());
    for (const auto &[run, edge] : runs)
        std::printf(" %d (%.1f px)", firstSeed + run, edge);
    std::printf("\n");
    std::fflush(stdout);
}

// A 40-row chart whose phasing pulse is centred on the line start (the
// second encoder, in the other encoder's ways with its plain start tone, and
// with its own keyed start) over two fading paths under each standard
// condition, at 10 and 20 dB, twenty seeds each: how many pictures are read
// in the right convention (the left edge within 10 columns; the other puts
// it about 46 off) and the worst left edge, and how many pictures the stop
// signal moved (where it began against the rows) and where they lie. And
// the twins of both whose pulse begins the line, which must never be read
// as centred.
void measureMultipathCentredPulse(EngineSession &session, int firstSeed)
{
    const Picture chart = faxsynth::testChart(1810, 40);
    constexpr double kRightPx = 10.0;
    faxsynth::EncoderStyle lineStartTone = faxsynth::otherEncodersWays();
    lineStartTone.pulse = faxsynth::PhasingPulse::AtLineStart;
    const std::tuple<std::string, std::string, faxsynth::EncoderStyle> senders[] = {
        {"multipath_centred_pulse", "start_tone", faxsynth::otherEncodersWays()},
        {"multipath_centred_pulse", "keyed_start", {.pulse = faxsynth::PhasingPulse::StraddlingLineStart}},
        {"multipath_line_start_pulse", "start_tone", lineStartTone},
        {"multipath_line_start_pulse", "keyed_start", {.pulse = faxsynth::PhasingPulse::AtLineStart}}};
    for (const auto &[pulseName, senderName, style] : senders) {
        FaxParams params;
        params.phasingLines = 20;
        const std::vector<int16_t> clean = faxsynth::encodeIndependently(chart, params, style);
        const double slant = faxsynth::slantForLine(faxsynth::independentTiming(params, style).lineSeconds, params.lpm);
        const int firstRow = params.phasingLines + (style.whiteLineAfterPhasing ? 1 : 0);
        int rightRuns = 0, runs = 0;
        auto countRight = [&](const std::string &condition, const auto &results, const auto &movedByTheStop) {
            const PlacedPictures placed = placePictures(results, chart, firstRow, kRightPx);
            const int seeds = static_cast<int>(results.size());
            const std::string at = "_" + senderName + condition;
            figure(pulseName + "_right_convention_of_" + std::to_string(seeds) + at, placed.right, 0, atLeast(seeds));
            figure(pulseName + "_left_edge_worst_px" + at, placed.worstPx, 1);
            printSeeds(pulseName + "_seeds_beyond_10px" + at, placed.beyond, firstSeed);
            std::vector<std::pair<int, double>> moved;
            for (size_t run = 0; run < results.size(); ++run)
                if (movedByTheStop[run])
                    moved.emplace_back(static_cast<int>(run), leftEdgeOfOne(results[run], chart, firstRow));
            figure(pulseName + "_moved_by_the_stop_of_" + std::to_string(seeds) + at, static_cast<int>(moved.size()),
                   0);
            printSeeds(pulseName + "_seeds_moved_by_the_stop" + at, moved, firstSeed);
            rightRuns += placed.right;
            runs += seeds;
        };
        decodeOverEachCondition(session, firstSeed, clean, slant, countRight);
        figure(pulseName + "_right_convention_" + senderName + "_of_" + std::to_string(runs), rightRuns, 0,
               atLeast(runs));
    }
    machineLoad("after_multipath_centred_pulse");
}

// Faxes from the bench encoder with only 20 phasing lines (as the other
// encoder sends them; most stations send 60) on a 40-row chart, over each
// condition at 10 and 20 dB, twenty seeds each: how many are started once,
// give one picture, and lie within 10 columns of where they were sent.
void measureMultipathShortPhasing(EngineSession &session, int firstSeed)
{
    const Picture chart = faxsynth::testChart(1810, 40);
    constexpr double kRightPx = 10.0;
    FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> clean = faxsynth::synthesizeFax(chart, params);
    int rightRuns = 0, runs = 0;
    decodeOverEachCondition(
        session, firstSeed, clean, kNominalSlant, [&](const std::string &at, const auto &results, const auto &) {
            const PlacedPictures placed = placePictures(results, chart, params.phasingLines, kRightPx);
            const int seeds = static_cast<int>(results.size());
            const std::string ofSeeds = "_of_" + std::to_string(seeds);
            figure("multipath_20_phasing_lines_started_once" + ofSeeds + at, placed.started, 0, atLeast(seeds));
            figure("multipath_20_phasing_lines_one_picture" + ofSeeds + at, placed.pictures, 0, atLeast(seeds));
            figure("multipath_20_phasing_lines_within_10px" + ofSeeds + at, placed.right, 0, atLeast(seeds));
            figure("multipath_20_phasing_lines_left_edge_worst_px" + at, placed.worstPx, 1);
            printSeeds("multipath_20_phasing_lines_seeds_beyond_10px" + at, placed.beyond, firstSeed);
            rightRuns += placed.right;
            runs += seeds;
        });
    figure("multipath_20_phasing_lines_within_10px_of_" + std::to_string(runs), rightRuns, 0, atLeast(runs));
    machineLoad("after_multipath_20_phasing_lines");
}

// Short faxes (a 12-row chart) over each condition at 10 and 20 dB, twenty
// seeds each, where a trough falls in the start or the stop signal now and
// then: the picture must neither begin with lines of the start signal nor
// end with lines of the stop. Each run gives one picture of the fax's length
// (within a line).
void measureMultipathLengths(EngineSession &session)
{
    const Picture chart = faxsynth::testChart(1810, 12);
    constexpr int kSeeds = 20;
    int rightRuns = 0, runs = 0;
    for (const faxsynth::MultipathCondition &condition : faxsynth::standardConditions())
        for (double snr : {10.0, 20.0})
            for (int seed = 0; seed < kSeeds; ++seed) {
                FaxParams params;
                faxsynth::HfChannelParams channel;
                channel.condition = condition;
                channel.snrDb = snr;
                channel.seed = static_cast<uint32_t>(seed);
                const Outcome outcome = receiveOverChannel(session, chart, params, channel);
                const int64_t faxLines = params.phasingLines + chart.height;
                printPictures("multipath_short_pictures_" + condition.name + "_" + dbName(snr) + "_seed" +
                                  std::to_string(seed),
                              outcome.result, faxLines);
                const bool right = outcome.result.finished.size() == 1 && outcome.result.starts == 1 &&
                    std::abs(outcome.result.finished[0].lineCount - faxLines) <= 1;
                rightRuns += right ? 1 : 0;
                ++runs;
            }
    figure("multipath_short_one_picture_of_its_length_of_" + std::to_string(runs), rightRuns, 0, atLeast(runs));
}

// Each row's mean absolute grey error against the source.
std::vector<double> rowErrors(const std::vector<uint8_t> &received, const Picture &source)
{
    std::vector<double> errors(static_cast<size_t>(source.height), 255.0);
    if (received.empty())
        return errors;
    for (int y = 0; y < source.height; ++y) {
        double sum = 0.0;
        for (int x = 0; x < source.width; ++x)
            sum += std::abs(received[static_cast<size_t>(y) * source.width + x] - source.at(x, y));
        errors[static_cast<size_t>(y)] = sum / source.width;
    }
    return errors;
}

// Rows of a received picture that noise has washed out: rows whose mean
// error exceeds that of the clean signal's picture by a quarter of the grey
// scale.
int washedOutRows(const std::vector<uint8_t> &received, const std::vector<double> &cleanErrors, const Picture &source)
{
    const std::vector<double> errors = rowErrors(received, source);
    int rows = 0;
    for (size_t y = 0; y < errors.size(); ++y)
        rows += errors[y] > cleanErrors[y] + 64.0 ? 1 : 0;
    return rows;
}

// Static crashes (30-sample bursts at 8 times the signal's rms, five a
// second) on a signal fading 20 dB down and back, at 20 dB: rows washed out,
// the longest damaged streak and the pixels in streaks, beside the fades
// alone, over twenty seeds (900-919, each run named by its seed); and the
// streaks the crashes add, where the fades alone left the picture right on
// the same seed.
void measureCrashesInFades(EngineSession &session)
{
    constexpr uint32_t kSeeds = 20;
    const Picture chart = faxsynth::detailedChart(1810, 400);
    const std::vector<double> cleanErrors = rowErrors(receive(session, chart, FaxParams{}).aligned, chart);
    int mostRatioFailures = 0, longestStreak = 0, longestAdded = 0;
    for (uint32_t seed = 900; seed < 900 + kSeeds; ++seed) {
        int washed[2] = {0, 0};
        std::vector<uint8_t> fadesAlone;
        for (int withCrashes = 0; withCrashes < 2; ++withCrashes) {
            FaxParams params;
            faxsynth::HfChannelParams channel;
            channel.slowFadeDb = 20.0;
            channel.snrDb = 20.0;
            channel.clicksPerSecond = withCrashes ? 5.0 : 0.0;
            channel.seed = seed;
            const Outcome outcome = receiveOverChannel(session, chart, params, channel);
            const std::string at =
                std::string(withCrashes ? "_fades_crashes" : "_fades") + "_seed" + std::to_string(seed);
            const faxsynth::Streaks found =
                outcome.aligned.empty() ? faxsynth::Streaks{-1, -1} : faxsynth::streaks(outcome.aligned, chart);
            const int longest = found.longest;
            washed[withCrashes] = washedOutRows(outcome.aligned, cleanErrors, chart);
            figure("crashes_rows_washed_out" + at, washed[withCrashes], 0);
            figure("crashes_streak_longest_px" + at, longest, 0);
            figure("crashes_streak_pixels" + at, static_cast<double>(found.pixels), 0);
            figure("crashes_correlation" + at, outcome.alignment.correlation);
            if (!withCrashes) {
                fadesAlone = outcome.aligned;
                continue;
            }
            longestStreak = std::max(longestStreak, longest);
            const int added = outcome.aligned.empty() || fadesAlone.empty()
                ? -1
                : faxsynth::streaksBeyond(outcome.aligned, fadesAlone, chart).longest;
            figure("crashes_streak_longest_px_beyond_fades_seed" + std::to_string(seed), added, 0);
            longestAdded = std::max(longestAdded, added < 0 ? INT_MAX : added);
        }
        mostRatioFailures += washed[1] > 2 * std::max(1, washed[0]) ? 1 : 0;
    }
    figure("crashes_runs_washing_out_over_twice_the_fades_rows_of_" + std::to_string(kSeeds), mostRatioFailures, 0,
           atMost(0));
    figure("crashes_streak_longest_px_of_all", longestStreak, 0, atMost(20));
    figure("crashes_streak_longest_px_beyond_fades_of_all", longestAdded, 0, atMost(20));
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

// 60 lines a minute, and IOC 288 (905 picture elements a line, its own start).
void measureFormats(EngineSession &session)
{
    Picture chart = faxsynth::testChart(1810, 300);
    Picture coarse = faxsynth::testChart(905, 300);
    for (double snr : {20.0, 0.0}) {
        FaxParams slow;
        slow.lpm = 60;
        slow.phasingLines = 30;
        slow.snrDb = snr;
        Outcome outcome = receive(session, chart, slow);
        figure("correlation_60lpm_" + dbName(snr), outcome.alignment.correlation);
        figure("finished_pictures_60lpm_" + dbName(snr), static_cast<double>(outcome.result.finished.size()), 0);

        FaxParams ioc288;
        ioc288.ioc = 288;
        ioc288.snrDb = snr;
        outcome = receive(session, coarse, ioc288);
        figure("correlation_ioc288_" + dbName(snr), outcome.alignment.correlation);
        figure("finished_pictures_ioc288_" + dbName(snr), static_cast<double>(outcome.result.finished.size()), 0);
    }
}

// Live audio as a sound card hands it over, through the engine object: how
// far behind the audio the start of a fax is reported (after the end of its
// start signal) and its picture lines and free-run lines are counted (after
// the end of their audio), in seconds of audio.
class LiveLatency {
public:
    explicit LiveLatency(double rate) : rate_(rate)
    {
        engine_.createBackgroundThread(raw_.data());
        engine_.setBitmap(bitmap_.data(), dvd::kColumns * 4, 4);
    }

    void measureFax(const Picture &picture)
    {
        FaxParams params;
        params.sampleRate = rate_;
        params.phasingLines = 20;
        params.snrDb = 10.0;
        const faxsynth::FaxTimeline timeline = faxsynth::timelineFor(picture, params);
        engine_.setSettings({0, 0, 0, 1, 0, kNominalSlant});
        double startLatency = -1.0;
        Lag fax;
        push(faxsynth::synthesizeFax(picture, params), [&](double now) {
            if (startLatency < 0.0 && engine_.takeStartTime() != 0)
                startLatency = now - timeline.startSignalEnd;
            if (startLatency >= 0.0 && now < timeline.stopSignalBegin)
                fax.add(now - (timeline.startSignalEnd + 0.5 * static_cast<double>(engine_.lineCount())));
        });
        engine_.takeFinishedTime();
        figure("live_start_latency_s_after_start_signal_" + rateName(rate_), startLatency, 2);
        figure("live_line_latency_mean_s_fax_" + rateName(rate_), fax.mean(), 2);
        figure("live_line_latency_max_s_fax_" + rateName(rate_), fax.max, 2);
    }

    // Free run from the first sample on.
    void measureFreeRun()
    {
        engine_.setSettings({0, 0, 0, 0, 1, kNominalSlant});
        Lag freeRun;
        constexpr double kSettle = 5.0;
        push(faxsynth::synthesizeNoise(60.0, rate_, 10.0, 5), [&](double now) {
            if (now > kSettle)
                freeRun.add(now - 0.5 * static_cast<double>(engine_.lineCount()));
        });
        figure("live_line_latency_mean_s_free_run_" + rateName(rate_), freeRun.mean(), 2);
        figure("live_line_latency_max_s_free_run_" + rateName(rate_), freeRun.max, 2);
    }

private:
    struct Lag {
        double sum = 0.0, max = -1e9;
        int count = 0;
        void add(double lag)
        {
            sum += lag;
            max = std::max(max, lag);
            ++count;
        }
        double mean() const { return count > 0 ? sum / count : -1.0; }
    };

    // Hands the audio over 1024 samples at a time from a fresh picture; after
    // each, tells the seconds of audio handed over since the first.
    void push(const std::vector<int16_t> &audio, const std::function<void(double)> &afterEach)
    {
        constexpr size_t kPeriod = 1024;
        for (size_t first = 0; first < audio.size(); first += kPeriod) {
            size_t count = std::min(kPeriod, audio.size() - first);
            engine_.pushSamples(audio.data() + first, count, rate_, dvd::AudioSource::Live);
            afterEach(static_cast<double>(first + count) / rate_);
        }
    }

    double rate_;
    std::vector<uint8_t> raw_ = std::vector<uint8_t>(dvd::kRawBytes);
    std::vector<uint8_t> bitmap_ = std::vector<uint8_t>(static_cast<size_t>(dvd::kColumns) * dvd::kRows * 4);
    dvd::Engine engine_;
};

void measureLatency()
{
    Picture chart = faxsynth::testChart(1810, 200);
    for (double rate : {11025.0, 48000.0}) {
        LiveLatency(rate).measureFax(chart);
        LiveLatency(rate).measureFreeRun();
    }
}

// How soon a settings change shows in the rows already received while a long
// recording decodes: the time and the rows decoded until the last of them is
// painted again (the longest of three runs).
void measureRepaint(EngineSession &session)
{
    constexpr double kRate = 11025.0;
    constexpr int64_t kRowsAtChange = 1000;
    constexpr int64_t kOffset = 50;
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(1990.0, kRate, 10.0, 13);
    const std::vector<uint8_t> &raw = session.rawBuffer();
    const std::vector<uint8_t> &bitmap = session.bitmap();
    double longestMs = 0.0;
    int64_t mostRows = 0;
    for (int run = 0; run < 3; ++run) {
        SetFaxSettings(0, 0, 0, 0, 1, kNominalSlant); // free run: rows from the first sample
        ClearTheFaxScreen();
        while (GetFaxLineCount() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, static_cast<int64_t>(kRate));
        while (GetFaxLineCount() < kRowsAtChange && StillDecodingFaxBlock() != 0.0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const int64_t lastRow = GetFaxLineCount() - 1;
        const auto began = std::chrono::steady_clock::now();
        SetFaxSettings(kOffset, 0, 1, 0, 1, 1.0);
        auto lastRowRepainted = [&] {
            for (int64_t column = 0; column < EngineSession::kColumns; column += 7)
                if (bitmap[static_cast<size_t>((lastRow * EngineSession::kColumns + column) * 4)] !=
                    255 - raw[static_cast<size_t>(lastRow * EngineSession::kColumns + column + kOffset)])
                    return false;
            return true;
        };
        while (!lastRowRepainted() && StillDecodingFaxBlock() != 0.0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        longestMs = std::max(
            longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        mostRows = std::max(mostRows, GetFaxLineCount() - 1 - lastRow);
        StopFaxDecodeBlock();
    }
    figure("settings_repaint_ms_during_recording_1000_rows", longestMs, 1);
    figure("settings_repaint_rows_decoded_meanwhile", static_cast<double>(mostRows), 0);
}

// A 40-minute recording (the bitmap holds 33 minutes at 120 lines a minute)
// in free run, after Start and in satellite mode: the full picture is reported
// finished and the next one begins, which the recording's end finishes too.
void measureFullPictures(EngineSession &session)
{
    constexpr double kRate = 8000.0;
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(40.0 * 60.0, kRate, 10.0, 41);
    struct Mode {
        const char *name;
        int64_t faxType;
        int64_t freeRun;
        bool pressStart;
    };
    for (const Mode &mode :
         {Mode{"free_run", 0, 1, false}, Mode{"after_start", 0, 0, true}, Mode{"satellite", 2, 0, true}}) {
        SetFaxSettings(0, mode.faxType, 0, 0, mode.freeRun, kNominalSlant);
        SetLPM(120);
        DoFaxStop();
        if (mode.pressStart)
            DoFaxStart();
        const faxsynth::DecodeResult result = session.decode(noise, static_cast<int>(kRate), 600.0);
        const auto full =
            std::count_if(result.finished.begin(), result.finished.end(),
                          [](const faxsynth::ReceivedFax &fax) { return fax.lineCount == EngineSession::kRows; });
        const std::string at = std::string("_40min_") + mode.name;
        figure("full_pictures_finished" + at, static_cast<double>(full), 0, atLeast(1));
        figure("pictures_finished" + at, static_cast<double>(result.finished.size()), 0, atLeast(2));
        figure("rows_of_the_next_picture" + at,
               result.finished.size() > 1 ? static_cast<double>(result.finished.back().lineCount) : 0.0, 0);
    }
    DoFaxStop();
}

// The APT pass of the turn's section: each line's sync places it, so only
// the lines lost or doubled at the turn can show (and a move of whole lines).
void measureSatelliteTurn(EngineSession &session)
{
    constexpr int kPlacedRows = 8;
    machineLoad("turn_satellite");
    aptsynth::Options options;
    options.scene = aptsynth::Scene::Frame;
    options.sampleRate = 8000.0;
    options.lines = EngineSession::kRows + 100;
    const aptsynth::Signal signal(options);
    std::vector<int16_t> pass;
    for (const float sample : signal.samples())
        pass.push_back(static_cast<int16_t>(std::lround(sample * 32767.0f)));
    SetFaxSettings(0, 2, 0, 0, 0, kNominalSlant);
    DoFaxStop();
    DoFaxStart();
    const faxsynth::DecodeResult result = session.decode(pass, static_cast<int>(options.sampleRate), 600.0);
    if (result.finished.size() < 2 || result.finished[0].lineCount != EngineSession::kRows ||
        result.finished[1].lineCount < kPlacedRows) {
        figure("turn_pictures_finished_satellite", static_cast<double>(result.finished.size()), 0, atLeast(2));
        return;
    }
    const auto lineOf = [&](const faxsynth::ReceivedFax &fax, int row, int nearLine) {
        return aptsynth::sourceLineOf(signal, fax.grey.data() + static_cast<size_t>(row) * EngineSession::kColumns,
                                      nearLine);
    };
    const int last = lineOf(result.finished[0], EngineSession::kRows - 1, EngineSession::kRows);
    const int next = lineOf(result.finished[1], 0, last + 1);
    figure("turn_lines_lost_satellite", next - last - 1, 0, within(0));
    // Each row's shift against its line, the mean over a few rows.
    const auto columns = [&](const faxsynth::ReceivedFax &fax, int firstRow, int firstLine) {
        double shift = 0.0;
        for (int row = 0; row < kPlacedRows; ++row)
            shift +=
                aptsynth::lineShift(fax.grey.data() + static_cast<size_t>(firstRow + row) * EngineSession::kColumns,
                                    signal.idealColumns(firstLine + row), 12, EngineSession::kColumns - 12);
        return shift / kPlacedRows;
    };
    const double before = columns(result.finished[0], EngineSession::kRows - kPlacedRows, last + 1 - kPlacedRows);
    figure("turn_columns_before_satellite", before, 2);
    figure("turn_column_move_satellite", columns(result.finished[1], 0, next) - before, 2, within(0.5));
}

// The turn after a full picture: a fax sent without start or stop, 4100
// lines long, each line its own pattern of 10-pixel blocks, decoded in free
// run and after Start, and an APT pass of as many lines in satellite mode.
// The picture after the full one goes on with the line after its last, its
// columns where the full picture's were: how far they moved at the turn
// (pixels), how many lines the turn lost, and how well the rows after it
// match their lines (median correlation of a row).
void measureTurn(EngineSession &session)
{
    constexpr double kRate = 8000.0;
    constexpr int kLinesAfter = 100;
    constexpr int kPlacedRows = 8;
    const Picture source = faxsynth::blockLines(EngineSession::kColumns, EngineSession::kRows + kLinesAfter, 10, 44);
    FaxParams params;
    params.sampleRate = kRate;
    params.leadSeconds = params.startSeconds = params.stopSeconds = params.blackAfterStopSeconds = 0.0;
    params.phasingLines = 0;
    params.tailSeconds = 0.0;
    const std::vector<int16_t> fax = faxsynth::synthesizeFax(source, params);
    struct Mode {
        const char *name;
        int64_t freeRun;
        bool pressStart;
    };
    for (const Mode &mode : {Mode{"free_run", 1, false}, Mode{"after_start", 0, true}}) {
        machineLoad(std::string("turn_") + mode.name);
        SetFaxSettings(0, 0, 0, 0, mode.freeRun, kNominalSlant);
        SetLPM(120);
        DoFaxStop();
        if (mode.pressStart)
            DoFaxStart();
        const faxsynth::DecodeResult result = session.decode(fax, static_cast<int>(kRate), 600.0);
        const std::string at = std::string("_") + mode.name;
        if (result.finished.size() < 2 || result.finished[0].lineCount != EngineSession::kRows ||
            result.finished[1].lineCount < 2 * kPlacedRows) {
            figure("turn_pictures_finished" + at, static_cast<double>(result.finished.size()), 0, atLeast(2));
            continue;
        }
        const faxsynth::StreamPlace before =
            faxsynth::placeInStream(result.finished[0], EngineSession::kRows - kPlacedRows, kPlacedRows, source,
                                    EngineSession::kRows - kPlacedRows);
        const faxsynth::StreamPlace after =
            faxsynth::placeInStream(result.finished[1], 0, kPlacedRows, source, EngineSession::kRows);
        figure("turn_columns_before" + at, before.columns, 2);
        figure("turn_column_move" + at, after.columns - before.columns, 2, within(0.5));
        figure("turn_lines_lost" + at, after.line - before.line - kPlacedRows, 0, within(0));
        // The rows after the turn, where the full picture's columns would put them.
        const double kept = faxsynth::rowCorrelation(result.finished[1], 0, 2 * kPlacedRows, source,
                                                     before.line + kPlacedRows, before.columns);
        figure("turn_row_correlation_before" + at, before.rowCorrelation, 3);
        figure("turn_row_correlation_after" + at, kept, 3, atLeast(before.rowCorrelation - 0.02));
    }
    measureSatelliteTurn(session);
    DoFaxStop();
}

// How fast a long recording decodes (free run: rows from the first sample),
// alone and while a caller changes every setting and sends commands as fast
// as it can, and how many calls a second that caller makes. The test of the
// storm waits on conditions; its rates are these figures, the bounds the
// budgets it once had (500 rows in 20 s, then 100 more in 20 s of storm).
void measureSettingsStorm()
{
    constexpr int64_t kRows = 1500;
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(1990.0, 8000.0, 10.0, 12);
    struct Rates {
        double rows = 0.0;
        double calls = 0.0;
    };
    const auto decode = [&](bool storm) {
        SetFaxSettings(0, 0, 0, 1, 1, kNominalSlant);
        ClearTheFaxScreen();
        while (GetFaxLineCount() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::atomic<bool> storming{storm};
        std::atomic<int64_t> calls{0};
        std::thread caller([&] { faxsynth::stormSettings(storming, calls); });
        const auto began = std::chrono::steady_clock::now();
        FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000);
        while (GetFaxLineCount() < kRows && StillDecodingFaxBlock() != 0.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        Rates rates{static_cast<double>(GetFaxLineCount()) / seconds, static_cast<double>(calls.load()) / seconds};
        storming = false;
        caller.join();
        StopFaxDecodeBlock();
        return rates;
    };
    figure("settings_storm_rows_a_second_without_storm", decode(false).rows, 1, atLeast(25.0));
    const Rates storm = decode(true);
    figure("settings_storm_rows_a_second_during_storm", storm.rows, 1, atLeast(5.0));
    figure("settings_storm_calls_a_second", storm.calls, 0);
    SetFaxFilterValues(1, 1.0); // no smoothing for what follows
}

// How long QuitFaxStuff takes while a long recording decodes with many rows
// to repaint and a caller changes the settings as fast as it can. It ends the
// engine, so it comes last.
void measureQuit()
{
    SetFaxSettings(0, 0, 0, 1, 1, kNominalSlant); // free run: rows from the first sample
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(1990.0, 8000.0, 10.0, 12);
    FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000);
    while (GetFaxLineCount() < 500 && StillDecodingFaxBlock() != 0.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> storming{true};
    std::thread caller([&] {
        for (int64_t i = 0; storming; ++i)
            SetFaxSettings(i % 50, 0, i & 1, 1, 1, 1.0 + static_cast<double>(i % 100) * 1e-4);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto began = std::chrono::steady_clock::now();
    QuitFaxStuff();
    figure("quit_ms_during_settings_storm",
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count(), 1);
    storming = false;
    caller.join();
}

// The first fading seed as given: a whole number from 0 on, small enough
// that its twenty seeds keep to an int; none for anything else.
std::optional<int> parseFirstSeed(const char *text)
{
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX - 20)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char **argv)
{
    bool allCores = false;
    int firstSeed = 700;
    std::set<std::string> sections;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all-cores") == 0) {
            allCores = true;
        } else if (std::strcmp(argv[i], "--first-seed") == 0) {
            const std::optional<int> seed = i + 1 < argc ? parseFirstSeed(argv[++i]) : std::nullopt;
            if (!seed) {
                std::fprintf(stderr, "faxbench: --first-seed takes a whole number from 0 to %d\n", INT_MAX - 20);
                return 2;
            }
            firstSeed = *seed;
        } else {
            sections.insert(argv[i]);
        }
    }
    // By default every section, the speed at one rate only within "speed".
    auto wanted = [&](const std::string &name) {
        return sections.empty() ? name != "speed11025" && name != "speed48000" : sections.count(name) > 0;
    };
    if (!allCores)
        pinToOneCore();
    EngineSession session;
    Picture chart = faxsynth::testChart(1810, 600);
    Picture tall = faxsynth::testChart(1810, 1200);
    const std::vector<std::pair<std::string, std::function<void()>>> all = {
        {"speed",
         [&] {
             measureSpeed(session, tall, {11025.0, 48000.0});
             measureSpeedOnEncoders(session, {11025.0, 48000.0});
             measureNoiseSpeed(session);
         }},
        {"cost", [&] { measureCost(session, chart); }},
        {"speed11025",
         [&] {
             measureSpeed(session, tall, {11025.0});
             measureSpeedOnEncoders(session, {11025.0});
         }},
        {"noisespeed", [&] { measureNoiseSpeed(session); }},
        {"speed48000",
         [&] {
             measureSpeed(session, tall, {48000.0});
             measureSpeedOnEncoders(session, {48000.0});
         }},
        {"noise", [&] { measureNoise(session, chart); }},
        {"stripes", [&] { measureStripes(session); }},
        {"independent", [&] { measureIndependentEncoder(session); }},
        {"otherencoder", [&] { measureOtherEncoder(session); }},
        {"linelength", [&] { measureLineLength(session, firstSeed); }},
        {"detection", [&] { measureDetection(session); }},
        {"alignment", [&] { measureAlignment(session); }},
        {"falsestarts", [&] { measureFalseStarts(session); }},
        {"offair", [&] { measureOffAir(session); }},
        {"hf", [&] { measureShortwave(session, chart); }},
        {"streaks", [&] { measureStreaks(session); }},
        {"multipath", [&] { measureMultipath(session, firstSeed); }},
        {"multipathlengths", [&] { measureMultipathLengths(session); }},
        {"multipathcentred", [&] { measureMultipathCentredPulse(session, firstSeed); }},
        {"multipathshortphasing", [&] { measureMultipathShortPhasing(session, firstSeed); }},
        {"crashes", [&] { measureCrashesInFades(session); }},
        {"mistuning", [&] { measureMistuning(session, chart); }},
        {"slant", [&] { measureSlant(session, tall); }},
        {"formats", [&] { measureFormats(session); }},
        {"latency", [&] { measureLatency(); }},
        {"repaint", [&] { measureRepaint(session); }},
        {"storm", [&] { measureSettingsStorm(); }},
        {"fullpicture", [&] { measureFullPictures(session); }},
        {"turn", [&] { measureTurn(session); }},
        {"quit", [&] { measureQuit(); }},
    };
    for (const std::string &name : sections)
        if (std::none_of(all.begin(), all.end(), [&](const auto &section) { return section.first == name; })) {
            std::fprintf(stderr, "faxbench: no section \"%s\" (the header of bench/FaxBench.cpp lists them)\n",
                         name.c_str());
            return 2;
        }
    figure("single_core", allCores ? 0 : 1, 0);
    figure("first_fading_seed", firstSeed, 0);
    machineLoad("before");
    for (const auto &[name, measure] : all)
        if (wanted(name))
            measure();
    machineLoad("after");
    return 0;
}
