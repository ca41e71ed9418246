// Start and finished times (Unix seconds UTC), each reported once, and the
// hand-shake that lets file decoding wait until the program has seen a
// finished fax: a finished time counts as seen once it has been read and then
// a start or finished time has been asked for again (the program saves in
// between). A caller that asks for finished times is waited for while it is
// busy, up to a minute a fax: a program whose window is busy for a while
// still finds its fax in the buffers. One that lets a fax wait that long
// counts as gone (it stopped polling) and is waited for no longer than a
// caller that has never asked (or asks only for starts), until it asks
// again: an unread finished time of such a caller counts as seen a few
// seconds after the fax finished.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace dvd {

class FaxTimeLatches {
public:
    using Clock = std::chrono::steady_clock;
    // How long a finished fax waits for a caller that does not ask for
    // finished times, and for one that does.
    static constexpr std::chrono::milliseconds kUnreadAllowance{5000};
    static constexpr std::chrono::milliseconds kReaderAllowance{60000};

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
    bool finishedUnseen(Clock::time_point now = Clock::now());
    // A poll of the finished time when none waits to be read (false when
    // one does, and nothing changes): the program has dealt with the last.
    bool pollFindsNoFinished();
    // A new caller set the engine up: it has not asked for finished times yet.
    void forgetCaller();

    void clear();

private:
    enum class Finished { None, Latched, Read };

    std::mutex mutex_;
    Start start_;
    int64_t finished_ = 0;
    Finished finishedState_ = Finished::None;
    Clock::time_point heldSince_{};    // latched, or read
    bool callerReadsFinished_ = false; // it has asked for a finished time
};

int64_t unixSecondsNow();

} // namespace dvd
