// Finds datagrams of a UDP audio stream that never arrived. Raw PCM carries no
// sequence numbers, so the arrival clock is compared with the samples received
// at the stream's rate: when a datagram comes later than the recent on-time
// arrivals by at least about one typical datagram (beyond the jitter seen in the
// last second), the missing datagrams are counted and the gap is to be filled
// with silence of their length, so that line timing survives the loss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace audio {

class UdpStreamClock {
public:
    struct Arrival {
        size_t silenceBefore = 0; // samples of silence to insert before this datagram
        int64_t lostDatagrams = 0;
        bool resynchronised = false; // the stream paused too long to fill; timing starts again
    };

    explicit UdpStreamClock(double sampleRate = 48000.0);

    // A new stream, or a new rate: timing starts again with the next datagram.
    void restart(double sampleRate);

    // A datagram of `samples` samples arrived at `seconds` (any steady clock).
    Arrival arrival(double seconds, size_t samples);

private:
    size_t typicalDatagram() const;

    struct Lateness {
        double seconds;
        double samples;
    };

    double rate_;
    bool started_ = false;
    double startSeconds_ = 0.0;
    double delivered_ = 0.0;
    std::deque<Lateness> history_;
    std::deque<size_t> recentSizes_;
};

} // namespace audio
