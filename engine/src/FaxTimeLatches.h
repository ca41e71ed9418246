// Start and finished times (Unix seconds UTC), each reported once, and the
// hand-shake that lets file decoding wait until the program has seen a
// finished fax: a finished time counts as seen once it has been read and then
// a start or finished time has been asked for again (the program saves in
// between), or a while after it was read. A program that never reads it (or
// reads only starts) holds nothing up for long: unread, it counts as seen a
// few seconds after the fax finished.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace dvd {

class FaxTimeLatches {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSaveAllowance{1000};
    static constexpr std::chrono::milliseconds kUnreadAllowance{5000};

    // A picture began, begun by what `begunBy` names (a text that lasts).
    void latchStart(int64_t unixSeconds, const char *begunBy);
    void latchFinished(int64_t unixSeconds, Clock::time_point now = Clock::now());

    struct Start {
        int64_t unixSeconds = 0; // 0: no start since the last take
        const char *begunBy = "";
    };
    Start takeStart();
    int64_t takeFinished(Clock::time_point now = Clock::now());

    // True while a finished fax has not yet been seen by the program.
    bool finishedUnseen(Clock::time_point now = Clock::now()) const;
    // A poll of the finished time when none waits to be read (false when
    // one does, and nothing changes): the program has dealt with the last.
    bool pollFindsNoFinished();

    void clear();

private:
    enum class Finished { None, Latched, Read };

    mutable std::mutex mutex_;
    Start start_;
    int64_t finished_ = 0;
    Finished finishedState_ = Finished::None;
    Clock::time_point latchedAt_{};
    Clock::time_point readAt_{};
};

int64_t unixSecondsNow();

} // namespace dvd
