#pragma once

#include "reception/SoundDeviceListing.h"
#include "reception/SoundInputs.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace rv {

// What the receive window must show after a step of the reception session.
struct ReceptionView {
    QString title;                     // the status line; empty: leave it as it is
    std::optional<int64_t> inputLevel; // the input level meter, 0 to 32767
    bool spectrumFetched = false;      // a new spectrum frame waits to be drawn
    bool scrollToTop = false;          // a fax begins: back to the top of the picture
    bool repaintPicture = false;       // the picture changed
    bool phaseCorrected = false;       // phasing moved the picture: one whole repaint owed
    QStringList messages;              // for the user, one box each
    QImage clipboard;                  // a saved picture that the settings want on the clipboard
    bool inputRowsChanged = false;     // the input rows, or the row chosen, changed

    // Adds what a later step asks for.
    void add(const ReceptionView &later);
};

// What a reception session needs of its window: where to show what it
// answers outside the steps the window asks for (the device list that comes
// in, a recorded file handed over), and the link to the radio program.
struct SessionWindow {
    std::function<void(const ReceptionView &)> show = [](const ReceptionView &) {};
    SoundInputs::SendText sendToReceiver = [](const QString &) {};
    int deviceListingLimitMs = SoundDeviceListing::kTimeLimitMs;
};

} // namespace rv
