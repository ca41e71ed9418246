/*
 * Makes the image that Copy Image places on the clipboard. Its source is the saved image if one is
 * viewed, else the top rows of the live bitmap. That source is turned in quarter turns and scaled
 * to the display size, shrunk to fit the pixel and side caps, then converted to RGB32. displaySize
 * and copySize share displayExtent, so a copy keeps the on-screen proportions, including the line
 * doubling at IOC 288.
 */
#include "reception/ImageCopy.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>

namespace rv {

namespace {

bool isQuarterTurn(int rotationRow)
{
    return rotationRow == 1 || rotationRow == 3;
}

struct Extent {
    double width;
    double height;
};

Extent displayExtent(QSize turnedSize, double zoom, int64_t ioc, int rotationRow)
{
    // At IOC 288 lines are doubled along the direction they follow each other: vertically when
    // unturned or half-turned, horizontally after a quarter turn. The zoom is truncated first, so
    // 101 px at zoom 1.5 gives 151, then 302.
    const bool doubled = ioc == 288;
    return {std::trunc(turnedSize.width() * zoom) * (doubled && isQuarterTurn(rotationRow) ? 2 : 1),
            std::trunc(turnedSize.height() * zoom) * (doubled && !isQuarterTurn(rotationRow) ? 2 : 1)};
}

int toPixels(double extent)
{
    // Negative extents become 0 and extents past INT_MAX become INT_MAX, so the conversion to int
    // stays in range.
    return int(std::clamp(extent, 0.0, double(INT_MAX)));
}

} // namespace

QImage ImageCopy::turned(const QImage &picture, int rotationRow)
{
    // Row 0 and any row outside 1..3 leave the picture as it is.
    if (rotationRow < 1 || rotationRow > 3)
        return picture;
    return picture.transformed(QTransform().rotate(90.0 * rotationRow));
}

int ImageCopy::liveRows(int64_t lineCount)
{
    if (lineCount <= 0)
        return 4000;
    return static_cast<int>(std::min<int64_t>(lineCount, 10000));
}

QSize ImageCopy::displaySize(QSize turnedSize, double zoom, int64_t ioc, int rotationRow)
{
    const Extent extent = displayExtent(turnedSize, zoom, ioc, rotationRow);
    return {toPixels(extent.width), toPixels(extent.height)};
}

QSize ImageCopy::copySize(QSize turnedSize, double zoom, int64_t ioc, int rotationRow)
{
    const Extent extent = displayExtent(turnedSize, zoom, ioc, rotationRow);
    // An empty extent counts as one pixel, so the area division below never divides by zero.
    const double width = std::max(extent.width, 1.0);
    const double height = std::max(extent.height, 1.0);
    // One scale meets every cap and never enlarges: 10000 x 8000 is 80e6 pixels, and sqrt(40e6 /
    // 80e6) ≈ 0.707 gives 7071 x 5656.
    const double scale = std::min({1.0, std::sqrt(double(kMaxPixels) / (width * height)), kMaxSide / width,
                                   kMaxSide / height});
    return {std::max(1, toPixels(width * scale)), std::max(1, toPixels(height * scale))};
}

QImage ImageCopy::build(const QImage &liveBitmap, int64_t lineCount, const QImage &savedImage, int rotationRow,
                        double zoom, int64_t ioc)
{
    if (liveBitmap.isNull())
        return {};
    // A saved image is used whole; the live bitmap gives only its first liveRows rows.
    const QImage source =
        savedImage.isNull() ? liveBitmap.copy(0, 0, liveBitmap.width(), liveRows(lineCount)) : savedImage;
    const QImage picture = turned(source, rotationRow);
    const QSize size = copySize(picture.size(), zoom, ioc, rotationRow);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace rv
