// Reception state of the fax decoder: idle, receiving or holding a full
// picture, driven by control signals (automatic mode), the Start and Stop
// commands and a full picture. Each input returns what the decoder must do.
// A full picture is finished in every mode; automatic mode then waits for the
// next start signal, while reception after Start, free run and satellite
// reception go on into the next picture once the decoder resumes.
#pragma once

#include <string>

namespace dvd {

enum class FaxStatus { Waiting, Receiving, StopTone, Stopped, Full };

struct FaxTransition {
    bool beginPicture = false;  // a new picture at row 0
    bool byStartSignal = false; // it begins at the end of a start signal
    // It goes on from the full picture before it: its first row is the
    // line after that picture's last.
    bool followsFull = false;
    bool latchFinished = false; // report a finished time
    // The picture begins again at the real end of the start signal that
    // began it (reported already): a fade had broken the signal off early.
    bool sameStart = false;
};

class FaxStateMachine {
public:
    void setModes(bool autoMode, bool freeRun);

    // Free run, or reception that goes on after a full picture: an idle
    // decoder receives again (a new picture).
    FaxTransition resume();

    // While receiving, a start signal first only finishes the current picture;
    // offered again, it begins the next one (free run waits for it meanwhile).
    FaxTransition onStartSignal();
    // The start signal that was reported ended went on after a moment's
    // fade: the picture it began begins again where it ends now. Otherwise
    // the same as any start signal.
    FaxTransition onStartSignalWentOn();
    FaxTransition onStopSignal();
    FaxTransition onStartCommand();
    FaxTransition onStopCommand();
    FaxTransition onPictureFull();
    // The recording being decoded ended: a picture under way ends with it,
    // reported finished when `report` is set, in every mode.
    FaxTransition onRecordingEnd(bool report);
    FaxTransition onClear();

    FaxStatus status() const { return status_; }
    bool receiving() const { return status_ == FaxStatus::Receiving; }
    // A full picture waits to be seen, and the next goes on from it.
    bool waitsToGoOn() const { return status_ == FaxStatus::Full && goesOnWhenFull_; }
    bool autoMode() const { return autoMode_; }
    bool freeRun() const { return freeRun_; }
    // The picture under way, or the one that ended last, is free run between
    // faxes: automatic mode, and the picture began without a start signal or
    // the Start command.
    bool freeRunBetweenFaxes() const { return autoMode_ && resumed_; }
    // The picture under way, or the one that ended last, began by resume().
    bool resumedPicture() const { return resumed_; }

private:
    FaxTransition begin(bool byStartSignal);
    FaxTransition finish(FaxStatus next, bool latchFinished);

    FaxStatus status_ = FaxStatus::Waiting;
    bool autoMode_ = false;
    bool freeRun_ = false;
    bool startHeld_ = false;      // a start signal finished a picture and begins the next
    bool goesOnWhenFull_ = false; // the full picture is followed by the next
    bool resumed_ = false;        // the picture began by resume()
    bool byStartSignal_ = false;  // the picture began at the end of a start signal
};

// The status text shown for a status; startShown selects the text that marks
// a new start (the only one beginning with "Start").
std::string faxStatusText(FaxStatus status, bool autoMode, bool startShown);

} // namespace dvd
