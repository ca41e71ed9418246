// Finds datagrams of a UDP audio stream that never arrived. Raw PCM carries no
// sequence numbers, so arrival times are compared with the samples received
// at the stream's rate. Senders and busy machines delay single datagrams and
// then send a burst, so each datagram is judged only after a look-ahead: a
// loss shows as every later datagram staying late by at least about one
// typical datagram against the on-time arrivals of the last second. Missing
// datagrams are counted and their length is to be filled with silence, so
// that line timing survives the loss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace audio {

class UdpStreamClock {
public:
    static constexpr double kLookAheadSeconds = 1.0;

    struct Release {
        size_t silenceBefore = 0; // samples of silence to insert before this datagram
        int64_t lostDatagrams = 0;
        bool resynchronised = false; // the stream paused too long to fill; timing starts again
    };

    explicit UdpStreamClock(double sampleRate = 48000.0);

    // A new stream, or a new rate: timing starts again with the next datagram.
    void restart(double sampleRate);

    // A datagram of `samples` samples arrived at `seconds` (a steady clock).
    void arrival(double seconds, size_t samples);

    // The oldest waiting datagram may be released: its look-ahead has passed by `now`.
    bool ready(double now) const;
    bool waiting() const { return !pending_.empty(); }
    // Judges and releases the oldest waiting datagram.
    Release release();

private:
    struct Datagram {
        double seconds;
        size_t samples;
    };
    struct Lateness {
        double seconds;
        double samples;
    };

    size_t typicalDatagram() const;
    double latenessOf(const Datagram &d, double deliveredBefore) const;
    double lookAheadMinimum() const;
    void startTimeline(double seconds);

    double rate_;
    bool started_ = false;
    double startSeconds_ = 0.0;
    double delivered_ = 0.0;
    std::deque<Datagram> pending_;
    std::deque<Lateness> history_; // released datagrams of the last second
    std::deque<size_t> recentSizes_;
};

} // namespace audio
