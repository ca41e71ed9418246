// Finds datagrams of a UDP audio stream that never arrived, and datagrams
// that arrive after their time was given up. Raw PCM carries no sequence
// numbers, so arrival times are compared with the samples received at the
// stream's rate: a datagram's lateness is how far its arrival lies behind the
// samples handed on before it, against the on-time arrivals of the last
// second.
//
// A datagram no later than the on-time ones (within half a typical datagram)
// goes on at once, so the stream adds no delay of its own. One that comes
// later than that may follow a loss or a delay: senders, networks and busy
// machines hold datagrams back and then send a burst. A sender on a loaded
// machine falls a few tenths of a second behind and catches up over as long
// again, a burst at a time, each leaving it less behind. So the late datagram
// waits until a datagram after it comes on time again (nothing was lost), or
// until the datagrams after it have kept coming for kLossEvidenceSeconds, not
// in one burst, and all stayed late by about a datagram or more: those
// missing are counted lost and their length is filled with silence, so that
// line timing survives the loss. While nothing more comes, what waits is
// judged kLongestWaitSeconds after the last arrival.
//
// A datagram that comes for time already filled would run the stream ahead of
// its clock: it is dropped and counted late, never played. For a second after
// silence was filled, a datagram that comes early does not lower the on-time
// mark: a sender that was only late and is catching up would otherwise lower
// it a step at a time until the datagrams that stand where the silence went
// pass for on time, and the stream would stay ahead by the silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace audio {

class UdpStreamClock {
public:
    // How long the datagrams after a late one come, all of them late too,
    // before those missing ahead of it count as lost: longer than a loaded
    // sender takes to catch up.
    static constexpr double kLossEvidenceSeconds = 0.5;
    // How long what waits is kept while nothing more comes.
    static constexpr double kLongestWaitSeconds = 1.0;

    struct Release {
        size_t silenceBefore = 0;    // samples of silence to insert before this datagram
        int64_t lostDatagrams = 0;   // -1: one counted lost before came late
        bool late = false;           // for time already filled with silence: dropped, not played
        bool resynchronised = false; // the stream paused too long to fill; timing starts again
    };

    explicit UdpStreamClock(double sampleRate = 48000.0);

    // A new stream, or a new rate: timing starts again with the next datagram.
    void restart(double sampleRate);

    // A datagram of `samples` samples arrived at `seconds` (a steady clock).
    void arrival(double seconds, size_t samples);

    // The oldest waiting datagram can be judged by `now`, on the datagrams
    // that have arrived: it is on time, a datagram after it is, the ones
    // after it have been late long enough, or nothing has come for the
    // longest wait. Every datagram that arrived by `now` must have been
    // handed over first.
    bool ready(double now) const;
    bool waiting() const { return !pending_.empty(); }
    // When the oldest waiting datagram is judged at the latest unless more come.
    double deadline() const;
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

    bool judging() const;
    size_t typicalDatagram() const;
    double onTime() const;
    double latenessOf(const Datagram &d, double deliveredBefore) const;
    double lookAheadMinimum() const;
    bool mayClaimFilledTime(const Datagram &d) const;
    bool claimsFilledTime(const Datagram &d) const;
    double markedLateness(const Datagram &d) const;
    void forgetOldHistory(double seconds);
    void startTimeline(double seconds);

    double rate_;
    bool started_ = false;
    double startSeconds_ = 0.0;
    double delivered_ = 0.0;
    double filled_ = 0.0;         // samples of silence filled that a late datagram may still claim
    int64_t filledDatagrams_ = 0; // the datagrams counted lost for them
    double filledAt_ = 0.0;
    std::deque<Datagram> pending_;
    std::deque<Lateness> history_; // released datagrams of the last second
    std::deque<size_t> recentSizes_;
};

} // namespace audio
