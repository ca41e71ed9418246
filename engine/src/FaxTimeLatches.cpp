/*
 * Holds the latest start and finished times under one mutex and tracks whether a finished time has
 * been seen: it is Latched until taken, then Read until the caller asks for a time again, then
 * None.
 */
#include "FaxTimeLatches.h"

#include <utility>

namespace dvd {

void FaxTimeLatches::latchStart(int64_t unixSeconds, const char *begunBy)
{
    std::lock_guard lock(mutex_);
    start_ = {unixSeconds, begunBy};
}

void FaxTimeLatches::latchFinished(int64_t unixSeconds, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    finished_ = unixSeconds;
    finishedState_ = Finished::Latched;
    heldSince_ = now;
}

FaxTimeLatches::Start FaxTimeLatches::takeStart()
{
    std::lock_guard lock(mutex_);
    // Asking for a start after reading a finished time means the caller has dealt with that
    // finished time.
    if (finishedState_ == Finished::Read)
        finishedState_ = Finished::None;
    return std::exchange(start_, Start{});
}

int64_t FaxTimeLatches::takeFinished(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    callerReadsFinished_ = true;
    if (finishedState_ == Finished::Latched) {
        finishedState_ = Finished::Read;
        // The allowance restarts at the read, so a caller that is saving the fax gets the full
        // time from then on.
        heldSince_ = now;
    } else if (finishedState_ == Finished::Read) {
        finishedState_ = Finished::None; // the next poll: the last one is dealt with
    }
    int64_t value = finished_;
    finished_ = 0;
    return value;
}

bool FaxTimeLatches::finishedUnseen(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    // For example, a time latched at t stays unseen until t + 60 s for a reading caller, or until
    // t + 5 s for a caller that never asked for finished times.
    if (finishedState_ == Finished::None)
        return false;
    // Read, it is seen at the caller's next poll: the caller is saving it.
    if (now - heldSince_ < (callerReadsFinished_ ? kReaderAllowance : kUnreadAllowance))
        return true;
    callerReadsFinished_ = false; // it stopped polling: waited for no longer until it asks again
    return false;
}

bool FaxTimeLatches::pollFindsNoFinished()
{
    std::lock_guard lock(mutex_);
    callerReadsFinished_ = true;
    // A time still waiting to be read leaves the state unchanged.
    if (finished_ != 0)
        return false;
    if (finishedState_ == Finished::Read)
        finishedState_ = Finished::None;
    return true;
}

void FaxTimeLatches::forgetCaller()
{
    std::lock_guard lock(mutex_);
    callerReadsFinished_ = false;
}

void FaxTimeLatches::clear()
{
    std::lock_guard lock(mutex_);
    start_ = {};
    finished_ = 0;
    finishedState_ = Finished::None;
}

int64_t unixSecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace dvd
