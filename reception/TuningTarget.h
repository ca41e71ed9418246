#pragma once

#include "logbook/LogbookRecord.h"

#include <QString>

namespace rv {

// What tuning to a chosen broadcast asks of the receive side: the schedule
// window's double-click and the programmable schedule's trigger call these,
// each in its own order.
class TuningTarget {
public:
    virtual ~TuningTarget() = default;

    // Puts the frequency text, as the schedule shows it, into the receive
    // window's frequency field.
    virtual void setFrequencyText(const QString &text) = 0;
    // Remembers the chosen broadcast for the automatic logging of the next fax.
    virtual void rememberChosenBroadcast(const LogbookRecord &broadcast) = 0;
    // Whether a receiver control link is chosen in the preferences.
    virtual bool receiverControlChosen() const = 0;
    // Tunes the chosen receiver link to the frequency, in USB.
    virtual void tuneReceiver(double kHz) = 0;
    // Makes `slantFactor` the slant setting and resends the fax settings to
    // the decoding engine.
    virtual void setSlantAndResendFaxSettings(double slantFactor) = 0;
};

} // namespace rv
