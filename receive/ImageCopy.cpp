/*
 * Builds the picture that Copy Image puts on the clipboard. It takes the saved image, or the
 * counted rows of the live bitmap, and turns it by the rotation row's quarter turns. It then
 * scales it to the size FaxImageView::extent gives for the zoom and IOC, capped in total pixels
 * and in each side. copySize holds that sizing alone.
 */
#include "receive/ImageCopy.h"

#include "receive/FaxImageView.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// The picture turned clockwise by as many quarter turns as the rotation row says.
QImage turned(const QImage &picture, int rotationRow)
{
    // Row 0 and any row outside 1..3 leave the picture unturned.
    if (rotationRow < 1 || rotationRow > 3)
        return picture;
    return picture.transformed(QTransform().rotate(90.0 * rotationRow));
}

} // namespace

QSize ImageCopy::copySize(QSize turnedSize, double zoom, int64_t ioc, int rotationRow)
{
    const DisplayExtent shown =
        FaxImageView::extent(turnedSize.width(), turnedSize.height(), DisplayOptions{zoom, ioc, rotationRow, 0, 0});
    // Flooring at 1 keeps the divisions below finite for an empty extent.
    const double width = std::max<double>(double(shown.width), 1.0);
    const double height = std::max<double>(double(shown.height), 1.0);
    // Since 1.0 is in the minimum, the copy is never enlarged. For example, 10000 x 8000 shown is
    // 80,000,000 pixels, so the scale is sqrt(0.5), about 0.707, giving about 7071 x 5656.
    const double scale =
        std::min({1.0, std::sqrt(double(kMaxPixels) / (width * height)), kMaxSide / width, kMaxSide / height});
    return {std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

QImage ImageCopy::build(const QImage &liveBitmap, int64_t lineCount, const QImage &savedImage, int rotationRow,
                        double zoom, int64_t ioc)
{
    if (liveBitmap.isNull())
        return {};
    // The live bitmap may hold more rows than have arrived, so only the first turnedRows rows are
    // copied.
    const QImage source = savedImage.isNull()
        ? liveBitmap.copy(0, 0, liveBitmap.width(), int(FaxImageView::turnedRows(lineCount, liveBitmap.height())))
        : savedImage;
    const QImage picture = turned(source, rotationRow);
    const QSize size = copySize(picture.size(), zoom, ioc, rotationRow);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace rv
