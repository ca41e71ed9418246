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

    // `savedImage` is the viewed saved image, null while the live picture is
    // shown, of which the copy takes the counted lines (all rows while none
    // are counted, at most 10000);
    // `rotationRow` 0..3 stands for 0, 90, 180 and 270 degrees. Null when there is no bitmap.
    static QImage build(const QImage &liveBitmap, int64_t lineCount, const QImage &savedImage, int rotationRow,
                        double zoom, int64_t ioc);
    // The size the turned picture is shown at, within the caps above, at least 1 x 1.
    static QSize copySize(QSize turned, double zoom, int64_t ioc, int rotationRow);
};

} // namespace rv
