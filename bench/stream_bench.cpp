// UDP audio stream benchmark: a fax sent over a simulated network (20 ms
// datagrams, a few milliseconds of jitter, datagrams lost or held back while
// later ones pass) into the engine object through the stream's listener, on
// simulated time, so the figures do not depend on the machine's speed. Prints
// how far behind its audio each picture line is counted (seconds after the
// audio of the last counted line ended, averaged over the fax, as faxbench
// measures a sound card, which is printed beside it), the datagrams lost,
// counted lost and dropped as late, and how far the stream's timeline ends
// from the recording's (0: every sample where it was sent).
//
// Then a sender that stalls and bursts, losing nothing, as SDR programs on a
// loaded computer or on Wi-Fi send: first scripted on simulated time (it falls
// 0.1 to 0.3 s behind for two or three datagrams and catches up in a burst,
// or catches up a burst at a time over a third of a second), then a paced
// sender on this machine through a real socket into the listener's own
// thread, for as long as asked, with the machine's load. Each prints the
// datagrams counted lost and dropped as late, how often the picture's columns
// move (a sample lands elsewhere than the one before it by its place in the
// stream) and where they end, in samples and in pixels of a 120 lines a
// minute, IOC 576 fax (0 everywhere: every sample where it was sent).
//
// Usage: stream_bench [seconds of the real sender, default 40; 0: none]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FaxSynth.h"
#include "LoopbackSocket.h"
#include "StreamedEngine.h"

namespace {

constexpr double kNominalSlant = 1.01519;
constexpr double kDatagramSeconds = 0.02;
constexpr double kJitterSeconds = 0.005;

void figure(const std::string &name, double value, int decimals)
{
    std::printf("%s = %.*f\n", name.c_str(), decimals, value);
    std::fflush(stdout);
}

double mean(const std::vector<double> &values)
{
    return values.empty() ? -1.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double largest(const std::vector<double> &values)
{
    return values.empty() ? -1.0 : *std::max_element(values.begin(), values.end());
}

struct Network {
    const char *name;
    double lossShare;     // datagrams lost
    double heldBackShare; // datagrams held back 0.3 s while later ones pass
};

struct Fax {
    faxsynth::Picture picture = faxsynth::testChart(1810, 200);
    faxsynth::FaxParams params;
    faxsynth::FaxTimeline timeline;
    std::vector<int16_t> audio;

    explicit Fax(double rate)
    {
        params.sampleRate = rate;
        params.phasingLines = 20;
        params.snrDb = 10.0;
        timeline = faxsynth::timelineFor(picture, params);
        audio = faxsynth::synthesizeFax(picture, params);
    }

    // The lag of the newest counted picture line behind its audio at `now`,
    // while the picture's lines arrive.
    bool inPicture(double now) const { return now > timeline.startSignalEnd && now < timeline.stopSignalBegin; }
    double lag(double now, int64_t lines) const { return now - (timeline.startSignalEnd + 0.5 * double(lines)); }
};

void configure(dvd::Engine &engine)
{
    engine.setSettings({0, 0, 0, 1, 0, kNominalSlant});
    engine.setLpm(120);
}

std::string rateName(double rate)
{
    return std::to_string(int(rate)) + "Hz";
}

// The same fax handed to the engine as a sound card does, 1024 samples at a time.
void measureSoundCard(const Fax &fax)
{
    StreamedEngine direct(fax.params.sampleRate);
    configure(direct.engine());
    std::vector<double> lags;
    constexpr size_t kPeriod = 1024;
    for (size_t first = 0; first < fax.audio.size(); first += kPeriod) {
        const size_t count = std::min(kPeriod, fax.audio.size() - first);
        direct.engine().pushSamples(fax.audio.data() + first, count, fax.params.sampleRate, dvd::AudioSource::Live);
        const double now = double(first + count) / fax.params.sampleRate;
        if (fax.inPicture(now) && direct.engine().lineCount() > 0)
            lags.push_back(fax.lag(now, direct.engine().lineCount()));
    }
    figure("sound_card_line_latency_mean_s_fax_" + rateName(fax.params.sampleRate), mean(lags), 3);
}

void measureStream(const Fax &fax, const Network &network)
{
    const double rate = fax.params.sampleRate;
    const auto perDatagram = size_t(kDatagramSeconds * rate);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(0.0, kJitterSeconds);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    const size_t datagrams = (fax.audio.size() + perDatagram - 1) / perDatagram;
    std::vector<char> lost(datagrams), heldBack(datagrams);
    // The last second goes through whole: a datagram lost or held back past
    // the stream's end cannot be told from a pause.
    const size_t lastTroubled = datagrams - size_t(1.0 / kDatagramSeconds);
    for (size_t d = 0; d < lastTroubled; ++d) {
        lost[d] = draw(random) < network.lossShare;
        heldBack[d] = !lost[d] && draw(random) < network.heldBackShare;
    }
    std::vector<double> delay(datagrams);
    for (size_t d = 0; d < datagrams; ++d)
        delay[d] = jitter(random) + (heldBack[d] ? 0.3 : 0.0);
    const std::vector<SimulatedDatagram> arrivals = simulatedNetwork(
        fax.audio.size(), perDatagram, rate, [&](size_t d) { return lost[d] != 0; }, [&](size_t d) { return delay[d]; },
        [&](size_t d) { return heldBack[d] != 0; });

    StreamedEngine stream(rate);
    configure(stream.engine());
    std::vector<double> lags;
    for (const SimulatedDatagram &datagram : arrivals) {
        stream.arrive(fax.audio, datagram);
        if (fax.inPicture(datagram.arrival) && stream.engine().lineCount() > 0)
            lags.push_back(fax.lag(datagram.arrival, stream.engine().lineCount()));
    }
    stream.releaseBy(arrivals.back().arrival + 2.0);

    const std::string suffix = "_fax_" + rateName(rate) + "_" + network.name;
    figure("stream_line_latency_mean_s" + suffix, mean(lags), 3);
    figure("stream_line_latency_max_s" + suffix, largest(lags), 3);
    const auto count = [](const std::vector<char> &flags) { return double(std::count(flags.begin(), flags.end(), 1)); };
    figure("stream_datagrams_lost" + suffix, count(lost), 0);
    figure("stream_datagrams_held_back" + suffix, count(heldBack), 0);
    figure("stream_datagrams_counted_lost" + suffix, double(stream.listener().lostDatagrams()), 0);
    figure("stream_datagrams_dropped_late" + suffix, double(stream.listener().lateDatagrams()), 0);
    // Every sample where it was sent: the stream as long as the recording.
    figure("stream_timeline_error_samples" + suffix, double(stream.samplesDecoded()) - double(fax.audio.size()), 0);
}

// Samples of a stream numbered by their place in it (1 + place modulo
// kRampPeriod): counts where a delivered sample lands elsewhere than the one
// before it by that place. Filled silence (0) is skipped: a lost datagram's
// silence keeps the samples after it where they were sent.
class ColumnWatch {
public:
    static constexpr size_t kRampPeriod = 30000;

    static int16_t sampleAt(size_t place) { return int16_t(1 + place % kRampPeriod); }

    void take(const float *samples, size_t count)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < count; ++i, ++delivered_) {
            const auto value = long(std::lround(samples[i] * 32768.0f));
            if (value == 0)
                continue;
            long offset = long(delivered_ % kRampPeriod) - (value - 1);
            offset = (offset + long(kRampPeriod) * 3 / 2) % long(kRampPeriod) - long(kRampPeriod) / 2;
            if (offset != offset_)
                ++moves_;
            offset_ = offset;
        }
    }

    int moves() const { return moves_; }
    long offset() const { return offset_; }

private:
    std::mutex mutex_;
    size_t delivered_ = 0;
    long offset_ = 0;
    int moves_ = 0;
};

// Pixels of a 120 lines a minute, IOC 576 line (1810 columns in half a second).
double pixels(double samples, double rate)
{
    return samples * 1810.0 / (0.5 * rate);
}

void printMoves(const std::string &suffix, const audio::UdpAudioListener &listener, const ColumnWatch &watch,
                double rate)
{
    figure("stream_datagrams_counted_lost" + suffix, double(listener.lostDatagrams()), 0);
    figure("stream_datagrams_dropped_late" + suffix, double(listener.lateDatagrams()), 0);
    figure("stream_column_moves" + suffix, watch.moves(), 0);
    figure("stream_column_end_samples" + suffix, double(watch.offset()), 0);
    figure("stream_column_end_px" + suffix, pixels(double(watch.offset()), rate), 0);
}

// When each datagram of a stream is sent by a sender that stalls every three
// seconds, losing nothing: by turns it falls 0.1 to 0.3 s behind for two or
// three datagrams and then sends what fell due in one burst, or stalls for
// 0.45 s and catches up over 0.38 s a burst at a time, 16 to 50 ms behind
// after each, as a paced sender on this machine did at load 100.
std::vector<double> lateAndBurstSender(size_t datagrams, double period, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> behind(0.1, 0.3);
    std::uniform_int_distribution<int> lateOnes(2, 3);
    std::uniform_real_distribution<double> jitter(0.0, 0.002);
    const size_t stallEvery = size_t(std::ceil(3.0 / period));
    std::vector<double> sent(datagrams);
    for (size_t d = 0; d < datagrams; ++d)
        sent[d] = (double(d) + 1.0) * period + jitter(random);
    for (size_t stall = stallEvery, turn = 0; stall + stallEvery < datagrams; stall += stallEvery, ++turn) {
        if (turn % 2 == 0) {
            const double lag = behind(random);
            const size_t late = size_t(lateOnes(random));
            for (size_t d = stall; d < stall + late; ++d)
                sent[d] += lag;
        } else { // it wakes at these moments after the stall and sends what fell due by then, less so much
            const double wakes[][2] = {{0.0, 0.036},   {0.1, 0.05},    {0.227, 0.031},
                                       {0.335, 0.046}, {0.351, 0.016}, {0.382, 0.0}};
            const double stalled = sent[stall - 1] + 0.45;
            for (size_t wake = 0, d = stall; wake < std::size(wakes); ++wake) {
                const double at = stalled + wakes[wake][0];
                for (; (double(d) + 1.0) * period + wakes[wake][1] <= at; ++d)
                    sent[d] = at;
            }
        }
    }
    for (size_t d = 1; d < datagrams; ++d)
        sent[d] = std::max(sent[d], sent[d - 1]); // a datagram never goes before the one before it
    return sent;
}

// The scripted sender on simulated time, 40 fax lines long.
void measureLateAndBurstScripted(double rate, size_t perDatagram)
{
    ColumnWatch watch;
    audio::UdpAudioListener listener([&](const float *s, size_t n, double) { watch.take(s, n); }, {},
                                     [] { return 0.0; });
    listener.selectStream(rate);
    const double period = double(perDatagram) / rate;
    const std::vector<double> sent = lateAndBurstSender(size_t(20.0 / period), period, 7);
    std::vector<uint8_t> bytes(perDatagram * 2);
    sockaddr_in sender{};
    sender.sin_family = AF_INET;
    sender.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sender.sin_port = htons(40000);
    for (size_t d = 0; d < sent.size(); ++d) {
        for (size_t i = 0; i < perDatagram; ++i) {
            const auto sample = uint16_t(ColumnWatch::sampleAt(d * perDatagram + i));
            bytes[2 * i] = uint8_t(sample & 0xFF);
            bytes[2 * i + 1] = uint8_t(sample >> 8);
        }
        listener.handleDatagram(bytes.data(), long(bytes.size()), &sender, sent[d]);
        listener.releaseReady(sent[d]);
    }
    listener.releaseReady(sent.back() + 2.0);
    printMoves("_late_and_burst_scripted_" + rateName(rate) + "_" + std::to_string(perDatagram), listener, watch, rate);
}

void printLoad(const std::string &when)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load_average_%s = %.2f %.2f %.2f (1, 5, 15 min; %u processors)\n", when.c_str(), load[0], load[1],
                    load[2], std::thread::hardware_concurrency());
    std::fflush(stdout);
}

// A sender paced by the clock on this machine, 512 samples at 11025 Hz at a
// time, through a loopback socket into the listener's thread with the
// kernel's arrival stamps: on a loaded machine both run late at times.
void measureRealSender(double seconds)
{
    constexpr double kRate = 11025.0;
    constexpr size_t kPerDatagram = 512;
    printLoad("before_real_sender");
    ColumnWatch watch;
    audio::UdpAudioListener listener([&](const float *s, size_t n, double) { watch.take(s, n); }, {});
    if (listener.open(0, true) != 0) {
        std::printf("stream_real_sender = not run: no loopback port\n");
        return;
    }
    listener.selectStream(kRate);
    LoopbackSocket sender;
    const auto start = std::chrono::steady_clock::now();
    const auto datagrams = size_t(seconds * kRate / double(kPerDatagram));
    std::vector<int16_t> samples(kPerDatagram);
    int stalls = 0;
    double longest = 0.0, lateBefore = 0.0;
    for (size_t d = 0; d < datagrams; ++d) {
        const auto due = start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(double((d + 1) * kPerDatagram) / kRate));
        std::this_thread::sleep_until(due);
        const double late = std::chrono::duration<double>(std::chrono::steady_clock::now() - due).count();
        stalls += late > 0.1 && lateBefore <= 0.1 ? 1 : 0;
        longest = std::max(longest, late);
        lateBefore = late;
        for (size_t i = 0; i < kPerDatagram; ++i)
            samples[i] = ColumnWatch::sampleAt(d * kPerDatagram + i);
        sender.sendSamples(samples, listener.boundPort());
    }
    // Whatever still waits goes once nothing more comes.
    const auto until = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(audio::UdpStreamClock::kLongestWaitSeconds + 1.0));
    std::this_thread::sleep_until(until);
    listener.close();
    const std::string suffix = "_real_sender_" + rateName(kRate) + "_" + std::to_string(kPerDatagram);
    figure("stream_seconds" + suffix, seconds, 0);
    figure("stream_sender_stalls_over_0.1s" + suffix, stalls, 0);
    figure("stream_sender_longest_late_s" + suffix, longest, 3);
    printMoves(suffix, listener, watch, kRate);
    printLoad("after_real_sender");
}

} // namespace

int main(int argc, char **argv)
{
    const double realSeconds = argc > 1 ? std::atof(argv[1]) : 40.0;
    const Network networks[] = {
        {"clean", 0.0, 0.0}, {"loss1pct", 0.01, 0.0}, {"loss5pct", 0.05, 0.0}, {"loss5pct_late1pct", 0.05, 0.01}};
    for (double rate : {11025.0, 48000.0}) {
        const Fax fax(rate);
        measureSoundCard(fax);
        for (const Network &network : networks)
            measureStream(fax, network);
    }
    measureLateAndBurstScripted(11025.0, 512);
    measureLateAndBurstScripted(48000.0, 960);
    if (realSeconds > 0.0)
        measureRealSender(realSeconds);
    return 0;
}
