#pragma once

#include <QRect>
#include <QString>

namespace rv {

// Frames of the three image controls.
struct ImageFrames {
    QRect canvas;
    QRect verticalScrollBar;
    QRect horizontalScrollBar;
};

// The two layouts of the receive window: with the control panel above the
// image, and image only (the controls' rows say which are in the panel), where the canvas and its scroll bars take over
// the panel's band at the top and the margin at the left. Tops and lefts are set to fixed places; widths and heights
// change by the band and the margin, so the right and bottom edges stay where they are.
class ControlsLayout {
public:
    static constexpr int kPanelHeight = 219;
    static constexpr int kLeftMargin = 20;

    static ImageFrames hidden(const ImageFrames &shownFrames);
    static ImageFrames shown(const ImageFrames &hiddenFrames);

    // The menu item names the next action.
    static QString menuText(bool controlsHidden);
};

} // namespace rv
