#pragma once

#include "base/Settings.h"
#include "base/WindowPlacement.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace rv {

// Decisions of the receive window's open and close steps that need no window.
class OpenStep {
public:
    static constexpr int64_t kStreamRate = 48000;

    // The window frame: each stored edge or size replaces the layout's only
    // when it passes its own test (left 0 or more, top 90 or more, width 876
    // or more, height 710 or more); a frame that then lies off every screen
    // goes to the primary one.
    static QRect restoredFrame(const QRect &layout, const WindowSettings &settings, const ScreenLayout &screens);
};

} // namespace rv
