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
// Usage: stream_bench
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "FaxSynth.h"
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

} // namespace

int main()
{
    const Network networks[] = {
        {"clean", 0.0, 0.0}, {"loss1pct", 0.01, 0.0}, {"loss5pct", 0.05, 0.0}, {"loss5pct_late1pct", 0.05, 0.01}};
    for (double rate : {11025.0, 48000.0}) {
        const Fax fax(rate);
        measureSoundCard(fax);
        for (const Network &network : networks)
            measureStream(fax, network);
    }
    return 0;
}
