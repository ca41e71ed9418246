#pragma once

#include <QRect>
#include <QSize>

namespace rv {

// Where the satellite viewer's controls lie in its content area.
struct SatelliteViewerFrames {
    QRect canvas;
    QRect scrollBar;
    QRect channelPopup;
    QRect mapBox;
    QRect detailsList;
};

// The frames for a content area of `size`. Wide enough (from 1232 pixels),
// the picture (one channel, 1:1, 905 pixels wide) and its scroll bar take
// the left side, the height less 40; right of them lie the channel popup and
// the Map box, and under those the details list, down to 20 pixels above the
// bottom edge and at most its design width (531). In a narrower area the
// popup and the box go under the picture, the details list under them, 150
// high and as wide as the picture with its scroll bar; the picture keeps the
// height left, and no more width than the area has. At the design size
// (1704 by 1052) every frame is its design frame.
SatelliteViewerFrames satelliteViewerFrames(QSize size);

} // namespace rv
