// Reception state of the fax decoder: idle, receiving or holding a full
// picture, driven by control signals (automatic mode), the Start and Stop
// commands and a full picture. Each input returns what the decoder must do.
#pragma once

#include <string>

namespace dvd {

enum class FaxStatus { Waiting, Receiving, StopTone, Stopped, Full };

struct FaxTransition {
    bool beginPicture = false;  // a new picture at row 0
    bool latchStart = false;    // report a start time
    bool latchFinished = false; // report a finished time
};

class FaxStateMachine {
public:
    void setModes(bool autoMode, bool freeRun);

    // Free run: an idle decoder receives again (a new picture).
    FaxTransition resumeFreeRun();

    // While receiving, a start signal first only finishes the current picture;
    // offered again, it begins the next one (free run waits for it meanwhile).
    FaxTransition onStartSignal();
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
    bool autoMode() const { return autoMode_; }
    bool freeRun() const { return freeRun_; }

private:
    FaxTransition begin(bool latchStart);
    FaxTransition finish(FaxStatus next, bool latchFinished);

    FaxStatus status_ = FaxStatus::Waiting;
    bool autoMode_ = false;
    bool freeRun_ = false;
    bool startHeld_ = false; // a start signal finished a picture and begins the next
};

// The status text shown for a status; startShown selects the text that marks
// a new start (the only one beginning with "Start").
std::string faxStatusText(FaxStatus status, bool autoMode, bool startShown);

} // namespace dvd
