// The engine object fed by a UDP audio listener that the caller drives with
// datagrams and arrival times of its own, as the listener's receive thread
// would: no socket and no real time, so what it shows does not depend on the
// machine's speed. The engine decodes each datagram as the listener releases
// it, so the picture is up to date after every arrival.
#pragma once

#include "Engine.h"
#include "EngineConstants.h"
#include "audio/UdpAudioListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// One datagram of a recording sent over a simulated network.
struct SimulatedDatagram {
    double arrival; // seconds
    size_t first;   // its first sample in the recording
    size_t count;
};

// A recording cut into datagrams of `perDatagram` samples, each sent when its
// last sample is due at `rate` and arriving `delay(d)` seconds later (a
// datagram delayed more than the one before it holds that one back too unless
// `overtakes(d)`: it is reordered), leaving out those `lost(d)`; in the order
// they arrive.
inline std::vector<SimulatedDatagram> simulatedNetwork(size_t samples, size_t perDatagram, double rate,
                                                       const std::function<bool(size_t)> &lost,
                                                       const std::function<double(size_t)> &delay,
                                                       const std::function<bool(size_t)> &overtakes = {})
{
    std::vector<SimulatedDatagram> network;
    double queueFreeAt = 0.0;
    for (size_t d = 0, first = 0; first < samples; ++d, first += perDatagram) {
        const size_t count = std::min(perDatagram, samples - first);
        const double sent = double(first + count) / rate;
        double arrival = sent + delay(d);
        if (overtakes && overtakes(d)) {
            // held back alone: the datagrams after it pass it
        } else {
            arrival = std::max(arrival, queueFreeAt);
            queueFreeAt = arrival;
        }
        if (!lost(d))
            network.push_back({arrival, first, count});
    }
    std::stable_sort(network.begin(), network.end(),
                     [](const SimulatedDatagram &a, const SimulatedDatagram &b) { return a.arrival < b.arrival; });
    return network;
}

class StreamedEngine {
public:
    explicit StreamedEngine(double rate)
        : listener_([this](const float *s, size_t n, double r) { decode(s, n, r); }, {}, [] { return 0.0; })
    {
        engine_.createBackgroundThread(raw_.data());
        engine_.setBitmap(bitmap_.data(), dvd::kColumns * 4, 4);
        listener_.selectStream(rate);
    }

    dvd::Engine &engine() { return engine_; }
    const audio::UdpAudioListener &listener() const { return listener_; }
    const std::vector<uint8_t> &bitmap() const { return bitmap_; }

    // A datagram of the recording arrives at `seconds`; what is due by then is decoded.
    void arrive(const std::vector<int16_t> &recording, const SimulatedDatagram &datagram)
    {
        bytes_.resize(datagram.count * 2);
        for (size_t i = 0; i < datagram.count; ++i) {
            const auto sample = uint16_t(recording[datagram.first + i]);
            bytes_[2 * i] = uint8_t(sample & 0xFF);
            bytes_[2 * i + 1] = uint8_t(sample >> 8);
        }
        listener_.handleDatagram(bytes_.data(), long(bytes_.size()), &sender(), datagram.arrival);
        listener_.releaseReady(datagram.arrival);
    }

    void releaseBy(double seconds) { listener_.releaseReady(seconds); }

    // Samples handed to the engine, filled silence included.
    size_t samplesDecoded() const { return decoded_; }

    // The grey values of a bitmap row.
    std::vector<uint8_t> row(int64_t r) const
    {
        std::vector<uint8_t> grey(dvd::kColumns);
        for (int x = 0; x < dvd::kColumns; ++x)
            grey[size_t(x)] = bitmap_[size_t((r * dvd::kColumns + x) * 4)];
        return grey;
    }

private:
    static const sockaddr_in &sender()
    {
        static const sockaddr_in address = [] {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(40000);
            return a;
        }();
        return address;
    }

    // As the engine's live sources hand the stream's samples on.
    void decode(const float *samples, size_t count, double rate)
    {
        pcm_.resize(count);
        for (size_t i = 0; i < count; ++i)
            pcm_[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        engine_.pushSamples(pcm_.data(), count, rate, dvd::AudioSource::Live);
        decoded_ += count;
    }

    std::vector<uint8_t> raw_ = std::vector<uint8_t>(dvd::kRawBytes);
    std::vector<uint8_t> bitmap_ = std::vector<uint8_t>(size_t(dvd::kColumns) * dvd::kRows * 4);
    dvd::Engine engine_;
    audio::UdpAudioListener listener_;
    std::vector<uint8_t> bytes_;
    std::vector<int16_t> pcm_;
    size_t decoded_ = 0;
};
