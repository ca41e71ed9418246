/*
 * Works out where the received picture lies on a canvas and draws it there. A Placement gathers
 * the quarter turn, the drawn extent, the scales and the visible canvas area for one canvas,
 * picture size and set of options. paint maps that area back to source pixels and draws only
 * those. refresh maps newly decoded rows forward to a canvas band. refresh also updates the
 * caller's two counters, so each call measures from the one before it.
 */
#include "receive/FaxImageView.h"

#include "base/Rotation.h"
#include "base/settings/ReceiveSettings.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rv {

namespace {

// A NaN or non-positive zoom gives 0. Otherwise the product is truncated and capped: for example,
// zoom 1.5 on 1001 pixels gives 1501.
int64_t scaledExtent(double zoom, int64_t size)
{
    if (std::isnan(zoom) || zoom <= 0.0)
        return 0;
    return int64_t(std::min(std::trunc(zoom * double(size)), double(FaxImageView::kLargestExtent)));
}

// Maps a point of the source to the picture made by turning its first
// `rows` rows clockwise by that many quarter turns.
QTransform turnOf(int turns, double sourceWidth, double rows)
{
    // With one turn, a source point (x, y) goes to (rows − y, x), so the top row becomes the right
    // column. Two turns give (sourceWidth − x, rows − y), and three give (y, sourceWidth − x). Any
    // other count leaves points where they are.
    switch (turns) {
    case 1:
        return QTransform(0, 1, -1, 0, rows, 0);
    case 2:
        return QTransform(-1, 0, 0, -1, sourceWidth, rows);
    case 3:
        return QTransform(0, -1, 1, 0, 0, sourceWidth);
    default:
        return QTransform();
    }
}

// Where a picture of `sourceWidth` by `rows` source pixels lies on the
// canvas: turned, zoomed, stretched for IOC 288 and scrolled.
struct Placement {
    Placement(const QSize &canvas, int64_t sourceWidth, int64_t rows, const DisplayOptions &options)
        : turns(quarterTurns(options.rotation)), pictureWidth(turns % 2 ? rows : sourceWidth),
          pictureHeight(turns % 2 ? sourceWidth : rows),
          extent(FaxImageView::extent(pictureWidth, pictureHeight, options)),
          turn(turnOf(turns, double(sourceWidth), double(rows))), hs(double(options.horizontalScroll)),
          vs(double(options.verticalScroll))
    {
        // If any size is zero, the scales stay 0 and visible stays empty, and that is what makes
        // paint and refresh stop early.
        if (extent.width <= 0 || extent.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
            return;
        sx = double(extent.width) / double(pictureWidth);
        sy = double(extent.height) / double(pictureHeight);
        // The visible area is the part shared by the drawn extent, the scrolled picture and the
        // canvas.
        visible = QRectF(0, 0, double(extent.width), double(extent.height)) & onCanvas(pictureRect()) &
            QRectF(QPointF(0, 0), QSizeF(canvas));
    }

    QRectF pictureRect() const { return QRectF(0, 0, double(pictureWidth), double(pictureHeight)); }
    // Scroll offsets are in picture pixels and are taken off before scaling: with hs 100 and sx 2,
    // picture x 150 lands at canvas x 100. inPicture undoes exactly this.
    QRectF onCanvas(const QRectF &inPicture) const
    {
        return QRectF((inPicture.left() - hs) * sx, (inPicture.top() - vs) * sy, inPicture.width() * sx,
                      inPicture.height() * sy);
    }
    QRectF inPicture(const QRectF &onCanvasRect) const
    {
        return QRectF(onCanvasRect.left() / sx + hs, onCanvasRect.top() / sy + vs, onCanvasRect.width() / sx,
                      onCanvasRect.height() / sy);
    }

    int turns;
    int64_t pictureWidth;
    int64_t pictureHeight;
    DisplayExtent extent;
    QTransform turn; // source pixels to picture pixels
    double hs;
    double vs;
    double sx = 0.0; // canvas pixels per picture pixel
    double sy = 0.0;
    QRectF visible; // the canvas area the picture covers; empty when none
};

} // namespace

int64_t FaxImageView::turnedRows(int64_t lineCount, int64_t bitmapRows)
{
    // While nothing is counted, every bitmap row is shown. Otherwise the capped count is used,
    // even when it exceeds the bitmap; paint leaves the rows the bitmap lacks blank.
    if (lineCount <= 0)
        return bitmapRows;
    return std::min(lineCount, kMaxTurnedRows);
}

DisplayExtent FaxImageView::extent(int64_t pictureWidth, int64_t pictureHeight, const DisplayOptions &options)
{
    DisplayExtent e;
    e.width = scaledExtent(options.zoom, pictureWidth);
    e.height = scaledExtent(options.zoom, pictureHeight);
    // When ReceiveSettings::doublesLines holds for the IOC, the extent across the lines doubles,
    // still capped. That is the height with an even number of quarter turns and the width with an
    // odd number.
    if (ReceiveSettings::doublesLines(options.ioc)) {
        int64_t &alongLines = quarterTurns(options.rotation) % 2 ? e.width : e.height;
        alongLines = std::min(2 * alongLines, kLargestExtent);
    }
    // The draw ratio is the smaller of the two scales: 1800×1000 at zoom 1, stretched to
    // 1800×2000, gives min(1, 2) = 1. An empty picture keeps 0.
    if (pictureWidth > 0 && pictureHeight > 0)
        e.drawRatio = std::min(double(e.width) / double(pictureWidth), double(e.height) / double(pictureHeight));
    return e;
}

double FaxImageView::paint(QPainter &painter, const QSize &canvas, const QColor &background, const QImage &source,
                           int64_t rows, const DisplayOptions &options)
{
    // The fill comes first so that areas outside the picture, and rows past the source's end, show
    // the background.
    painter.fillRect(QRect(QPoint(0, 0), canvas), background);
    const Placement placed(canvas, source.isNull() ? 0 : source.width(), rows, options);
    if (placed.visible.isEmpty())
        return placed.extent.drawRatio;

    // Only the source pixels under the visible part are drawn.
    const QRectF visiblePixels = QRectF(placed.inPicture(placed.visible).toAlignedRect()) & placed.pictureRect();
    const QRect sourcePixels = placed.turn.inverted().mapRect(visiblePixels).toAlignedRect() &
        QRect(0, 0, source.width(), int(std::min<int64_t>(rows, source.height())));
    if (sourcePixels.isEmpty())
        return placed.extent.drawRatio;
    // Mapping those whole source pixels forward again and cutting them to visible gives the exact
    // canvas area, so pixels cut by the canvas edge are drawn in part rather than shifted.
    const QRectF target = placed.visible & placed.onCanvas(placed.turn.mapRect(QRectF(sourcePixels)));
    if (target.isEmpty())
        return placed.extent.drawRatio;

    // They go through one scale-and-turn straight onto the canvas: nothing is
    // copied or turned beforehand, so a paint costs the same at every zoom
    // and rotation.
    const QTransform quarter = QTransform().rotate(90.0 * placed.turns);
    // The painter turns by the same quarter turns about its origin, so the target is given in
    // turned coordinates. The source rectangle is the fractional area behind the target, so no
    // scale is rounded. save and restore leave the caller's transform as it was.
    painter.save();
    painter.setTransform(quarter, true);
    painter.drawImage(quarter.inverted().mapRect(target), source,
                      placed.turn.inverted().mapRect(placed.inPicture(target)));
    painter.restore();
    return placed.extent.drawRatio;
}

int64_t FaxImageView::liveRows(int64_t lineCount, int64_t bitmapRows, int rotation)
{
    return quarterTurns(rotation) == 0 ? bitmapRows : turnedRows(lineCount, bitmapRows);
}

double FaxImageView::paintLive(QPainter &painter, const QSize &canvas, const QColor &background, const QImage &bitmap,
                               int64_t lineCount, const DisplayOptions &options)
{
    return paint(painter, canvas, background, bitmap, liveRows(lineCount, bitmap.height(), options.rotation), options);
}

RefreshRequest FaxImageView::refresh(const QSize &canvas, const QSize &bitmap, int64_t lineCount,
                                     const DisplayOptions &options, int64_t &forceInvalidate, int64_t &refreshedLines)
{
    // The new count is stored before any early return, so every call measures from the count of
    // the call before it.
    const int64_t linesBefore = std::exchange(refreshedLines, lineCount);
    RefreshRequest request;
    // Owed whole repaints are counted off one per call, ahead of every other check.
    if (forceInvalidate > 0) {
        --forceInvalidate;
        request.wholeCanvas = true;
        return request;
    }
    if (lineCount == linesBefore)
        return request;
    const int64_t rows = liveRows(lineCount, bitmap.height(), options.rotation);
    // A new picture, or a turned view whose newest row is its anchor: every
    // row on the canvas moved or changed.
    const bool anchorMoved =
        quarterTurns(options.rotation) % 3 != 0 && rows != liveRows(linesBefore, bitmap.height(), options.rotation);
    // A smaller count than before means a new picture has started.
    if (lineCount < linesBefore || anchorMoved) {
        request.wholeCanvas = true;
        return request;
    }
    const Placement placed(canvas, bitmap.width(), rows, options);
    // Going from 1000 to 1040 lines over a 5000-row bitmap at 0° renews rows 900 to 1045. The band
    // is their canvas area within visible, widened to whole pixels.
    const double first = double(std::max<int64_t>(0, linesBefore - kRowsRenewedAbove));
    const double last = double(std::min(rows, lineCount + kRowsRenewedBelow));
    if (last <= first || placed.visible.isEmpty())
        return request;
    const QRectF changedRows(0.0, first, double(bitmap.width()), last - first);
    request.band = (placed.onCanvas(placed.turn.mapRect(changedRows)) & placed.visible).toAlignedRect();
    return request;
}

} // namespace rv
