#include "imaging/ImageEditPipeline.h"

#include "base/Rotation.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rv {

namespace {

// `shift` taken into 0 .. width - 1.
int64_t reduced(int64_t shift, int64_t width)
{
    return ((shift % width) + width) % width;
}

// The slant's running sum as whole pixels, taken modulo the width.
int64_t slantPixels(double runningSum, int64_t width)
{
    if (!std::isfinite(runningSum))
        return 0;
    return reduced(int64_t(std::fmod(std::trunc(runningSum), double(width))), width);
}

struct KeptRows {
    int64_t top;
    int64_t bottom;
};

KeptRows keptRows(const QImage &source, const EditSettings &settings)
{
    const int64_t height = source.height();
    return {std::clamp<int64_t>(settings.topLine, 0, height), std::clamp<int64_t>(settings.bottomLine, 0, height)};
}

int quarterTurnsOf(const EditSettings &settings)
{
    return quarterTurns(settings.rotation);
}

// The part of the upright picture (before the turn) that `region` of the
// picture turned clockwise by `turns` quarter turns shows.
QRect turnedBack(const QRect &region, QSize upright, int turns)
{
    switch (turns) {
    case 1:
        return QRect(region.top(), upright.height() - 1 - region.right(), region.height(), region.width());
    case 2:
        return QRect(upright.width() - 1 - region.right(), upright.height() - 1 - region.bottom(), region.width(),
                     region.height());
    case 3:
        return QRect(upright.width() - 1 - region.bottom(), region.left(), region.height(), region.width());
    default:
        return region;
    }
}

// Writes `region` of the upright edited picture into `target` from `at` on:
// each kept row turned circularly right by the slant's running sum plus the
// shift, taken modulo the width.
void renderUpright(const QImage &source, const EditSettings &settings, const QRect &region, QImage &target, QPoint at)
{
    const int64_t width = source.width();
    const int64_t top = keptRows(source, settings).top;
    // Converting is a cheap shared copy for a picture already in this format.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    const int64_t shift = reduced(settings.horizontalShift, width);
    double runningSum = 0.0;
    for (int row = 0; row < region.top(); ++row)
        runningSum += settings.horizontalSlant; // added row by row, as many presses add up
    for (int row = region.top(); row <= region.bottom(); ++row) {
        const int64_t by = reduced(slantPixels(runningSum, width) + shift, width);
        const auto *from = reinterpret_cast<const QRgb *>(rgb.constScanLine(int(top) + row));
        auto *to = reinterpret_cast<QRgb *>(target.scanLine(at.y() + row - region.top())) + at.x();
        // Column x of the turned row is source column (x - by) modulo the width.
        for (int x = region.left(); x <= region.right();) {
            const int64_t sourceColumn = reduced(x - by, width);
            const int run = int(std::min<int64_t>(region.right() + 1 - x, width - sourceColumn));
            std::memcpy(to + (x - region.left()), from + sourceColumn, size_t(run) * sizeof(QRgb));
            x += run;
        }
        runningSum += settings.horizontalSlant;
    }
}

} // namespace

EditSettings initialEditSettings(int64_t height)
{
    EditSettings settings;
    settings.bottomLine = height;
    return settings;
}

QImage renderEditedPicture(const QImage &source, const EditSettings &settings)
{
    const QSize size = editedPictureSize(source, settings);
    if (size.isEmpty())
        return {};
    QImage edited(size, QImage::Format_RGB32);
    renderEditedRegion(source, settings, edited.rect(), edited);
    return edited;
}

QSize editedPictureSize(const QImage &source, const EditSettings &settings)
{
    const KeptRows rows = keptRows(source, settings);
    if (source.isNull() || rows.top >= rows.bottom)
        return {};
    const QSize upright(source.width(), int(rows.bottom - rows.top));
    return quarterTurnsOf(settings) % 2 == 0 ? upright : upright.transposed();
}

void renderEditedRegion(const QImage &source, const EditSettings &settings, QRect region, QImage &target)
{
    const QSize size = editedPictureSize(source, settings);
    region &= QRect(QPoint(0, 0), size);
    if (region.isEmpty() || target.size() != size || target.format() != QImage::Format_RGB32)
        return;
    const int turns = quarterTurnsOf(settings);
    const QSize upright = turns % 2 == 0 ? size : size.transposed();
    const QRect uprightRegion = turnedBack(region, upright, turns);
    if (turns == 0) {
        renderUpright(source, settings, uprightRegion, target, uprightRegion.topLeft());
        return;
    }
    QImage part(uprightRegion.size(), QImage::Format_RGB32);
    renderUpright(source, settings, uprightRegion, part, QPoint(0, 0));
    const QImage turned = part.transformed(QTransform().rotate(90.0 * turns));
    for (int y = 0; y < turned.height(); ++y)
        std::memcpy(target.scanLine(region.top() + y) + size_t(region.left()) * sizeof(QRgb), turned.constScanLine(y),
                    size_t(turned.width()) * sizeof(QRgb));
}

ZoomedDrawing zoomedDrawing(QSize picture, double zoom, QPoint scroll)
{
    const QSize zoomed(int(zoom * picture.width()), int(zoom * picture.height()));
    return {QRect(QPoint(0, 0), zoomed), QRect(scroll, picture)};
}

QRect visiblePart(const ZoomedDrawing &drawing, QSize canvas)
{
    const QRect &source = drawing.source;
    if (drawing.target.isEmpty() || source.isEmpty() || canvas.isEmpty())
        return {};
    // Canvas pixels per picture pixel in each direction.
    const double perPixelX = double(drawing.target.width()) / source.width();
    const double perPixelY = double(drawing.target.height()) / source.height();
    const int columns = int(std::ceil(std::min<double>(canvas.width(), drawing.target.width()) / perPixelX));
    const int rows = int(std::ceil(std::min<double>(canvas.height(), drawing.target.height()) / perPixelY));
    return QRect(source.left() - 1, source.top() - 1, columns + 2, rows + 2) & QRect(QPoint(0, 0), source.size());
}

} // namespace rv
