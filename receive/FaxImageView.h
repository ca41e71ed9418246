#pragma once

#include "base/Rotation.h"
#include "base/settings/ReceiveSettings.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

class QPainter;

namespace rv {

// How the picture is shown: zoom factor, index of cooperation, the rotation
// (a row of kRotationChoices) and the scroll offsets, counted in pixels of the
// turned picture.
struct DisplayOptions {
    double zoom = 1.0;
    int64_t ioc = ReceiveSettings::iocChoices.byDefault;
    int rotation = int(kRotationChoices.byDefault);
    int64_t horizontalScroll = 0;
    int64_t verticalScroll = 0;
};

// The drawn size of a picture and the scale that the refresh band uses.
struct DisplayExtent {
    int64_t width = 0;
    int64_t height = 0;
    double drawRatio = 0.0;
};

// What the one-second refresh asks to repaint: the whole canvas, a band of
// it, or nothing (neither).
struct RefreshRequest {
    bool wholeCanvas = false;
    QRect band; // used when not wholeCanvas; empty when nothing changed
};

// The display geometry of the image canvas, shared by the live picture and
// the saved-image viewer: the picture is turned, zoomed, stretched along its
// line direction for IOC 288 and scrolled. Only the part of the picture that
// falls on the canvas is ever drawn, so any zoom is safe.
class FaxImageView {
public:
    static constexpr int64_t kMaxTurnedRows = 10000;
    // Drawn sizes are capped here: far beyond any screen, far below overflow.
    static constexpr int64_t kLargestExtent = int64_t(1) << 40;

    // Rows of the live bitmap that a turned view shows: the line count, all
    // of the bitmap while nothing is counted, at most 10000.
    static int64_t turnedRows(int64_t lineCount, int64_t bitmapRows);

    // Drawn size of a turned picture of that size.
    static DisplayExtent extent(int64_t pictureWidth, int64_t pictureHeight, const DisplayOptions &options);

    // Fills the canvas with `background`, then draws the first `rows` rows of
    // `source` (rows past its end stay blank) turned, zoomed and scrolled as
    // `options` says. Returns the draw ratio.
    static double paint(QPainter &painter, const QSize &canvas, const QColor &background, const QImage &source,
                        int64_t rows, const DisplayOptions &options);

    // Rows of the live bitmap that the view shows: all of it at 0°, the
    // turned rows otherwise.
    static int64_t liveRows(int64_t lineCount, int64_t bitmapRows, int rotation);

    // The live bitmap: whole at 0°, cut to the counted lines when turned.
    static double paintLive(QPainter &painter, const QSize &canvas, const QColor &background, const QImage &bitmap,
                            int64_t lineCount, const DisplayOptions &options);

    // Lines renewed above the first new line and below the newest one.
    static constexpr int64_t kRowsRenewedAbove = 100;
    static constexpr int64_t kRowsRenewedBelow = 5;

    // The refresh of one second, which repaints only what changed since the
    // last one (the line count then is `refreshedLines`, which becomes the
    // line count): the whole canvas while whole repaints are owed (one is
    // counted off) or when the picture started over; in a view turned so
    // that its newest row is its anchor (90° and 180°), the whole canvas when
    // new lines moved every row; otherwise the canvas area of the rows from
    // 100 lines above the first new one to 5 below the newest, however many
    // lines a recording decoded meanwhile. Without new lines, nothing.
    static RefreshRequest refresh(const QSize &canvas, const QSize &bitmap, int64_t lineCount,
                                  const DisplayOptions &options, int64_t &forceInvalidate, int64_t &refreshedLines);
};

} // namespace rv
