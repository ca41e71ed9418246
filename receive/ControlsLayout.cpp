/*
 * Converts the frames of the canvas and its two scroll bars between the layout with the control
 * panel and the one without it. Each direction moves tops and lefts to fixed places and changes
 * sizes by the panel band and the left margin.
 */
#include "receive/ControlsLayout.h"

namespace rv {

ImageFrames ControlsLayout::hidden(const ImageFrames &f)
{
    ImageFrames out;
    // For example, a shown canvas of 800×600 at (20, 219) becomes 820×819 at the origin, and shown
    // turns that back into 800×600 at (20, 219).
    out.canvas = QRect(0, 0, f.canvas.width() + kLeftMargin, f.canvas.height() + kPanelHeight);
    // The vertical bar keeps its left edge and width, and the horizontal bar keeps its top edge
    // and height, so each bar grows only along its length.
    out.verticalScrollBar =
        QRect(f.verticalScrollBar.left(), 0, f.verticalScrollBar.width(), f.verticalScrollBar.height() + kPanelHeight);
    out.horizontalScrollBar = QRect(0, f.horizontalScrollBar.top(), f.horizontalScrollBar.width() + kLeftMargin,
                                    f.horizontalScrollBar.height());
    return out;
}

ImageFrames ControlsLayout::shown(const ImageFrames &f)
{
    ImageFrames out;
    out.canvas = QRect(kLeftMargin, kPanelHeight, f.canvas.width() - kLeftMargin, f.canvas.height() - kPanelHeight);
    out.verticalScrollBar = QRect(f.verticalScrollBar.left(), kPanelHeight, f.verticalScrollBar.width(),
                                  f.verticalScrollBar.height() - kPanelHeight);
    out.horizontalScrollBar = QRect(kLeftMargin, f.horizontalScrollBar.top(),
                                    f.horizontalScrollBar.width() - kLeftMargin, f.horizontalScrollBar.height());
    return out;
}

QString ControlsLayout::menuText(bool controlsHidden)
{
    return controlsHidden ? QStringLiteral("Show Controls") : QStringLiteral("Hide Controls");
}

} // namespace rv
