// Owns the picture being received: writes raw luminance bytes into the raw
// line buffer from index 0 of each picture, paints every bitmap row as soon
// as its raw samples are there, and counts a row only once it is written
// (the count is published with release semantics for unlocked readers).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "LinePainter.h"

namespace dvd {

class PictureAssembler {
public:
    void setRawBuffer(uint8_t *raw);
    void setBitmap(const BitmapTarget &bitmap);
    // Takes new geometry and paints the rows already received again.
    void setGeometry(const PaintGeometry &geometry);
    const PaintGeometry &geometry() const { return geometry_; }

    // Starts a picture at raw index 0 and row 0 with a cleared bitmap.
    void beginPicture();

    // Appends raw bytes (whatever does not fit is dropped) and paints the rows
    // they complete.
    void appendRaw(const uint8_t *bytes, size_t count);

    // No row can be added any more: the bitmap or the raw buffer is full.
    bool full() const;

    int64_t lineCount() const { return lineCount_.load(std::memory_order_acquire); }
    size_t rawCount() const { return rawCount_; }

private:
    void paintReadyRows();
    void repaintReceivedRows();
    void clearBitmap();

    uint8_t *raw_ = nullptr;
    size_t rawCount_ = 0;
    BitmapTarget bitmap_;
    PaintGeometry geometry_;
    std::atomic<int64_t> lineCount_{0};
};

} // namespace dvd
