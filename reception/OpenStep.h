#pragma once

#include "base/Settings.h"
#include "base/WindowPlacement.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace rv {

// The values the receive window's controls take from the stored settings
// when the window opens, in the order they are set.
struct StoredControlValues {
    int modeRow = 0;
    bool invert = false;
    int iocRow = 0;
    bool autoMode = false;
    bool autoSave = false;
    bool freeRun = false;
    int lpmRow = 0;
    bool rangeCorrection = false;
    int saveFormatRow = 0;
};

// Decisions of the receive window's open and close steps that need no window.
class OpenStep {
public:
    static constexpr int64_t kStreamRate = 48000;

    // The window frame: each stored edge or size replaces the layout's only
    // when it passes its own test (left 0 or more, top 90 or more, width 876
    // or more, height 710 or more); a frame that then lies off every screen
    // goes to the primary one.
    static QRect restoredFrame(const QRect &layout, const WindowSettings &settings, const ScreenLayout &screens);

    // Invert and Auto are ticked by any non-zero flag; Auto Save, Free Run
    // and Range Correction only by exactly 1. IOC 576 picks its row, anything
    // else 288; 60 LPM picks its row, anything else 120. A fax type or save
    // format outside its popup's rows picks the first row.
    static StoredControlValues controlValues(const Settings &settings);

    static QString missingSaveFolderText();
};

} // namespace rv
