#include "receive/FaxImageView.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

int quarterTurns(int rotation)
{
    return ((rotation % 4) + 4) % 4;
}

int64_t scaledExtent(double zoom, int64_t size)
{
    if (std::isnan(zoom) || zoom <= 0.0)
        return 0;
    return int64_t(std::min(std::trunc(zoom * double(size)), double(FaxImageView::kLargestExtent)));
}

// Band edges far off the canvas are held where a rectangle's own sums
// (top plus height) cannot overflow.
int clampToBandRange(double value)
{
    constexpr double kLimit = 1 << 29;
    return int(std::clamp(value, -kLimit, kLimit));
}

// Maps a point of the source to the picture made by turning its first
// `rows` rows clockwise by that many quarter turns.
QTransform turnOf(int turns, double sourceWidth, double rows)
{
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

} // namespace

double FaxImageView::zoomedIn(double zoom)
{
    const double zoomed = zoom * kZoomInFactor;
    return std::isfinite(zoomed) ? zoomed : zoom;
}

double FaxImageView::zoomedOut(double zoom)
{
    const double zoomed = zoom * kZoomOutFactor;
    return std::isnormal(zoomed) ? zoomed : zoom;
}

int64_t FaxImageView::turnedRows(int64_t lineCount, int64_t bitmapRows)
{
    if (lineCount <= 0)
        return bitmapRows;
    return std::min(lineCount, kMaxTurnedRows);
}

DisplayExtent FaxImageView::extent(int64_t pictureWidth, int64_t pictureHeight, const DisplayOptions &options)
{
    DisplayExtent e;
    e.width = scaledExtent(options.zoom, pictureWidth);
    e.height = scaledExtent(options.zoom, pictureHeight);
    if (options.ioc == 288) {
        int64_t &alongLines = quarterTurns(options.rotation) % 2 ? e.width : e.height;
        alongLines = std::min(2 * alongLines, kLargestExtent);
    }
    if (pictureWidth > 0 && pictureHeight > 0)
        e.drawRatio = std::min(double(e.width) / double(pictureWidth), double(e.height) / double(pictureHeight));
    return e;
}

double FaxImageView::paint(QPainter &painter, const QSize &canvas, const QColor &background, const QImage &source,
                           int64_t rows, const DisplayOptions &options)
{
    painter.fillRect(QRect(QPoint(0, 0), canvas), background);
    const int turns = quarterTurns(options.rotation);
    const int64_t pictureWidth = turns % 2 ? rows : source.width();
    const int64_t pictureHeight = turns % 2 ? source.width() : rows;
    const DisplayExtent e = extent(pictureWidth, pictureHeight, options);
    if (e.width <= 0 || e.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0 || source.isNull())
        return e.drawRatio;

    // Canvas pixels per picture pixel, and the picture's place on the canvas.
    const double sx = double(e.width) / double(pictureWidth);
    const double sy = double(e.height) / double(pictureHeight);
    const double hs = double(options.horizontalScroll);
    const double vs = double(options.verticalScroll);
    auto onCanvas = [&](const QRectF &inPicture) {
        return QRectF((inPicture.left() - hs) * sx, (inPicture.top() - vs) * sy, inPicture.width() * sx,
                      inPicture.height() * sy);
    };
    auto inPicture = [&](const QRectF &onCanvasRect) {
        return QRectF(onCanvasRect.left() / sx + hs, onCanvasRect.top() / sy + vs, onCanvasRect.width() / sx,
                      onCanvasRect.height() / sy);
    };

    const QRectF pictureRect(0, 0, double(pictureWidth), double(pictureHeight));
    const QRectF visible =
        QRectF(0, 0, double(e.width), double(e.height)) & onCanvas(pictureRect) & QRectF(QPointF(0, 0), QSizeF(canvas));
    if (visible.isEmpty())
        return e.drawRatio;

    // Only the source pixels under the visible part are turned and drawn.
    const QTransform turn = turnOf(turns, double(source.width()), double(rows));
    const QRectF visiblePixels = QRectF(inPicture(visible).toAlignedRect()) & pictureRect;
    const QRect sourcePixels = turn.inverted().mapRect(visiblePixels).toAlignedRect() &
        QRect(0, 0, source.width(), int(std::min<int64_t>(rows, source.height())));
    if (sourcePixels.isEmpty())
        return e.drawRatio;
    const QRectF placed = turn.mapRect(QRectF(sourcePixels));
    const QRectF target = visible & onCanvas(placed);
    if (target.isEmpty())
        return e.drawRatio;

    const QRectF targetInPicture = inPicture(target);
    if (turns == 0) {
        painter.drawImage(target, source, targetInPicture);
    } else {
        const QImage piece = source.copy(sourcePixels).transformed(QTransform().rotate(90.0 * turns));
        painter.drawImage(target, piece, targetInPicture.translated(-placed.topLeft()));
    }
    return e.drawRatio;
}

double FaxImageView::paintLive(QPainter &painter, const QSize &canvas, const QColor &background, const QImage &bitmap,
                               int64_t lineCount, const DisplayOptions &options)
{
    const int64_t rows = quarterTurns(options.rotation) == 0 ? bitmap.height() : turnedRows(lineCount, bitmap.height());
    return paint(painter, canvas, background, bitmap, rows, options);
}

RefreshRequest FaxImageView::refresh(int rotation, int64_t lineCount, int64_t verticalScroll, double drawRatio,
                                     int64_t &forceInvalidate, int canvasWidth, int64_t &refreshedLines)
{
    const int64_t firstNewLine = std::min(refreshedLines, lineCount);
    refreshedLines = lineCount;
    RefreshRequest request;
    if (rotation != 0) {
        request.wholeCanvas = true;
        return request;
    }
    if (forceInvalidate > 0) {
        --forceInvalidate;
        request.wholeCanvas = true;
        return request;
    }
    const double newest = double(lineCount - verticalScroll);
    const double top = (double(firstNewLine - verticalScroll) - 100.0) * drawRatio;
    const double bottom = (newest + 5.0) * drawRatio;
    request.band = QRect(0, clampToBandRange(std::trunc(top)), canvasWidth, clampToBandRange(std::trunc(bottom - top)));
    return request;
}

} // namespace rv
