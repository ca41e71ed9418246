#include "reception/ImageCopy.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

bool isQuarterTurn(int rotationRow)
{
    return rotationRow == 1 || rotationRow == 3;
}

QImage turned(const QImage &picture, int rotationRow)
{
    if (rotationRow < 1 || rotationRow > 3)
        return picture;
    return picture.transformed(QTransform().rotate(90.0 * rotationRow));
}

} // namespace

int ImageCopy::liveRows(int64_t lineCount)
{
    if (lineCount <= 0)
        return 4000;
    return static_cast<int>(std::min<int64_t>(lineCount, 10000));
}

QSize ImageCopy::copySize(QSize turnedSize, double zoom, int64_t ioc, int rotationRow)
{
    const bool doubled = ioc == 288;
    double width = std::trunc(turnedSize.width() * zoom) * (doubled && isQuarterTurn(rotationRow) ? 2 : 1);
    double height = std::trunc(turnedSize.height() * zoom) * (doubled && !isQuarterTurn(rotationRow) ? 2 : 1);
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);
    const double scale = std::min({1.0, std::sqrt(double(kMaxPixels) / (width * height)), kMaxSide / width,
                                   kMaxSide / height});
    return {std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

QImage ImageCopy::build(const QImage &liveBitmap, int64_t lineCount, const QImage &savedImage, int rotationRow,
                        double zoom, int64_t ioc)
{
    if (liveBitmap.isNull())
        return {};
    const QImage source =
        savedImage.isNull() ? liveBitmap.copy(0, 0, liveBitmap.width(), liveRows(lineCount)) : savedImage;
    const QImage picture = turned(source, rotationRow);
    const QSize size = copySize(picture.size(), zoom, ioc, rotationRow);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace rv
