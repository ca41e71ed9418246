/*
 * Keeps the fax decoder's reception state and turns each input into a FaxTransition that tells the
 * caller whether a picture begins at row 0, whether it follows a full one, and whether a finished
 * time is reported. Inputs that begin or end a picture do so through begin() and finish(); the
 * others change only the state, or nothing. resume() begins a picture by itself, either after a
 * full picture that goes on or in free run whenever nothing is being received or held full.
 */
#include "FaxStateMachine.h"

namespace dvd {

void FaxStateMachine::setModes(bool autoMode, bool freeRun)
{
    autoMode_ = autoMode;
    freeRun_ = freeRun;
    // Leaving automatic mode drops a held start signal, so free run can resume at once; while
    // automatic mode stays on, the flag is kept.
    startHeld_ = startHeld_ && autoMode;
}

FaxTransition FaxStateMachine::resume()
{
    const bool afterFull = status_ == FaxStatus::Full && goesOnWhenFull_;
    // A held start signal blocks free run, so the next picture waits until that signal is offered
    // again.
    const bool freeRunIdle = freeRun_ && !startHeld_ && status_ != FaxStatus::Receiving && status_ != FaxStatus::Full;
    if (!afterFull && !freeRunIdle)
        return {};
    FaxTransition transition = begin(false);
    transition.followsFull = afterFull;
    resumed_ = true;
    return transition;
}

FaxTransition FaxStateMachine::begin(bool byStartSignal)
{
    status_ = FaxStatus::Receiving;
    startHeld_ = false;
    goesOnWhenFull_ = false;
    resumed_ = false;
    byStartSignal_ = byStartSignal;
    FaxTransition transition;
    transition.beginPicture = true;
    transition.byStartSignal = byStartSignal;
    return transition;
}

FaxTransition FaxStateMachine::finish(FaxStatus next, bool latchFinished)
{
    status_ = next;
    FaxTransition transition;
    transition.latchFinished = latchFinished;
    return transition;
}

FaxTransition FaxStateMachine::onStartSignal()
{
    if (!autoMode_)
        return {};
    if (status_ == FaxStatus::Receiving) {
        startHeld_ = true;
        return finish(FaxStatus::Waiting, true);
    }
    return begin(true);
}

FaxTransition FaxStateMachine::onStartSignalWentOn()
{
    // Only a picture that a start signal began, and that is still being received, restarts;
    // anything else is handled as a fresh start signal.
    if (!autoMode_ || status_ != FaxStatus::Receiving || !byStartSignal_)
        return onStartSignal();
    FaxTransition transition = begin(true);
    transition.sameStart = true;
    return transition;
}

FaxTransition FaxStateMachine::onStopSignal()
{
    if (!autoMode_ || status_ != FaxStatus::Receiving)
        return {};
    return finish(FaxStatus::StopTone, true);
}

FaxTransition FaxStateMachine::onStartCommand()
{
    return begin(false);
}

FaxTransition FaxStateMachine::onStopCommand()
{
    if (freeRun_)
        return {};
    status_ = FaxStatus::Stopped;
    return {};
}

FaxTransition FaxStateMachine::onPictureFull()
{
    if (status_ != FaxStatus::Receiving)
        return {};
    // For example, automatic mode without free run sets this false, so the full picture waits for
    // a start signal; manual mode or free run sets it true, and resume() then continues into the
    // next picture.
    goesOnWhenFull_ = !autoMode_ || freeRun_;
    return finish(FaxStatus::Full, true);
}

FaxTransition FaxStateMachine::onRecordingEnd(bool report)
{
    if (status_ != FaxStatus::Receiving)
        return {};
    return finish(FaxStatus::Stopped, report);
}

FaxTransition FaxStateMachine::onClear()
{
    if (status_ == FaxStatus::Full) { // the user's picture from now on
        status_ = FaxStatus::Receiving;
        goesOnWhenFull_ = resumed_ = false;
    }
    return {};
}

std::string faxStatusText(FaxStatus status, bool autoMode, bool startShown)
{
    switch (status) {
    case FaxStatus::Receiving:
        return startShown ? "Start tone detected, receiving" : "Receiving";
    case FaxStatus::StopTone:
        return autoMode ? "Stop tone received, waiting for start tone" : "Stop tone received";
    case FaxStatus::Stopped:
        return autoMode ? "Stopped, waiting for start tone" : "Stopped";
    case FaxStatus::Full:
        return autoMode ? "Picture full, waiting for start tone" : "Picture full, press Clear or Start";
    case FaxStatus::Waiting:
        break;
    }
    return autoMode ? "Waiting for start tone" : "Idle, press Start or tick Auto";
}

} // namespace dvd
