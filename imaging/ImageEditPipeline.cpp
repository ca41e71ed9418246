#include "imaging/ImageEditPipeline.h"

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

// Writes `source` into `target` turned circularly right by `by` pixels (0 .. width - 1).
void turnRow(const QRgb *source, QRgb *target, int64_t width, int64_t by)
{
    std::memcpy(target + by, source, size_t(width - by) * sizeof(QRgb));
    std::memcpy(target, source + (width - by), size_t(by) * sizeof(QRgb));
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
    const int64_t height = source.height();
    const int64_t top = std::clamp<int64_t>(settings.topLine, 0, height);
    const int64_t bottom = std::clamp<int64_t>(settings.bottomLine, 0, height);
    if (source.isNull() || top >= bottom)
        return {};
    const int64_t width = source.width();
    // Converting is a cheap shared copy for a picture already in this format.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    QImage edited(int(width), int(bottom - top), QImage::Format_RGB32);
    const int64_t shift = reduced(settings.horizontalShift, width);
    double runningSum = 0.0;
    for (int row = 0; row < edited.height(); ++row) {
        const int64_t by = reduced(slantPixels(runningSum, width) + shift, width);
        turnRow(reinterpret_cast<const QRgb *>(rgb.constScanLine(int(top) + row)),
                reinterpret_cast<QRgb *>(edited.scanLine(row)), width, by);
        runningSum += settings.horizontalSlant;
    }
    const int quarterTurns = ((settings.rotation % 4) + 4) % 4;
    if (quarterTurns == 0)
        return edited;
    return edited.transformed(QTransform().rotate(90.0 * quarterTurns));
}

ZoomedDrawing zoomedDrawing(QSize picture, double zoom, QPoint scroll)
{
    const QSize zoomed(int(zoom * picture.width()), int(zoom * picture.height()));
    return {QRect(QPoint(0, 0), zoomed), QRect(scroll, picture)};
}

} // namespace rv
