/*
 * Places the viewer's five frames for a given content size. An area wide enough puts the controls
 * and the list beside the picture at their design spots; a narrower one stacks the controls and
 * then the list under the picture.
 */
#include "imaging/SatelliteViewerLayout.h"

#include "imaging/SatelliteImage.h"

#include <algorithm>

namespace rv {

namespace {
constexpr int kMargin = 20;
constexpr int kGap = 10;
constexpr int kScrollBarWidth = 15;
constexpr QSize kPopupSize{80, 20};
constexpr QSize kBoxSize{100, 20};
// Beside the picture: the popup and the box as designed, the list below them.
constexpr QPoint kPopupBeside{960, 20};
constexpr QPoint kBoxBeside{1052, 21};
constexpr QPoint kListBeside{1012, 255};
constexpr int kListDesignWidth = 531;
constexpr int kNarrowestListBeside = 200;
// Under the picture.
constexpr int kListUnderHeight = 150;
constexpr int kBoxAfterPopup = 12;
} // namespace

SatelliteViewerFrames satelliteViewerFrames(QSize size)
{
    SatelliteViewerFrames frames;
    const auto placePicture = [&](int width, int height) {
        frames.canvas = {kMargin, kMargin, width, std::max(1, height)};
        frames.scrollBar = {kMargin + width, kMargin, kScrollBarWidth, std::max(1, height)};
    };
    // The threshold is 1012 + 200 + 20 = 1232, which leaves the list at least 200 pixels of width.
    if (size.width() >= kListBeside.x() + kNarrowestListBeside + kMargin) {
        // At the design size of 1704 by 1052, the canvas is 905 by 1012 and the list is min(531,
        // 672) = 531 wide and 1052 − 255 − 20 = 777 high.
        placePicture(kSatelliteChannelWidth, size.height() - 2 * kMargin);
        frames.channelPopup = {kPopupBeside, kPopupSize};
        frames.mapBox = {kBoxBeside, kBoxSize};
        frames.detailsList = {kListBeside.x(), kListBeside.y(),
                              std::min(kListDesignWidth, size.width() - kListBeside.x() - kMargin),
                              std::max(1, size.height() - kListBeside.y() - kMargin)};
        return frames;
    }
    // For an area 800 wide: 800 − 40 − 15 = 745. The clamp keeps the width between 1 and 905.
    const int pictureWidth = std::clamp(size.width() - 2 * kMargin - kScrollBarWidth, 1, kSatelliteChannelWidth);
    // For a height of 900, the list starts at 730, the controls at 700, and the picture gets 700 −
    // 10 − 20 = 670 rows. If the height is too small, placePicture holds the picture at one row.
    const int listTop = size.height() - kMargin - kListUnderHeight;
    const int controlsTop = listTop - kGap - kPopupSize.height();
    placePicture(pictureWidth, controlsTop - kGap - kMargin);
    frames.channelPopup = {{kMargin, controlsTop}, kPopupSize};
    // The box sits 12 pixels right of the popup and 1 pixel lower, the same offset as in the wide
    // layout (20 against 21).
    frames.mapBox = {{kMargin + kPopupSize.width() + kBoxAfterPopup, controlsTop + 1}, kBoxSize};
    frames.detailsList = {kMargin, listTop, pictureWidth + kScrollBarWidth, kListUnderHeight};
    return frames;
}

} // namespace rv
