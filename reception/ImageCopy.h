#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace rv {

// The picture Copy Image puts on the clipboard: the live picture or the saved
// image being viewed, turned as the display is and sized by the zoom.
class ImageCopy {
public:
    // The largest picture a copy makes, whatever the zoom.
    static constexpr int64_t kMaxPixels = 40'000'000;
    static constexpr int kMaxSide = 32'767;

    // `savedImage` is the viewed saved image, null while the live picture is shown;
    // `rotationRow` 0..3 stands for 0, 90, 180 and 270 degrees. Null when there is no bitmap.
    static QImage build(const QImage &liveBitmap, int64_t lineCount, const QImage &savedImage, int rotationRow,
                        double zoom, int64_t ioc);
    // The size a turned picture is drawn at: zoomed (truncated to whole
    // pixels) and, at IOC 288, doubled along the direction the lines follow each other.
    static QSize displaySize(QSize turned, double zoom, int64_t ioc, int rotationRow);
    // The display size within the caps above, at least 1 x 1.
    static QSize copySize(QSize turned, double zoom, int64_t ioc, int rotationRow);
    // The picture turned by the rotation row, a quarter turn clockwise per row.
    static QImage turned(const QImage &picture, int rotationRow);
    // The rows of the live bitmap a copy takes: the line count, 4000 for none, at most 10000.
    static int liveRows(int64_t lineCount);
};

} // namespace rv
