// Owns the picture being received: writes raw luminance bytes into the raw
// line buffer from index 0 of each picture, paints every bitmap row as soon
// as its raw samples are there, and counts a row only once it is written
// (the count is published with release semantics for unlocked readers).
// New geometry applies to new rows at once; the rows already received are
// painted again a slice at a time, so that a repaint never holds up decoding.
// A sealed picture's rows are never painted again: the caller has been told
// that the picture is complete.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LinePainter.h"

namespace dvd {

class PictureAssembler {
public:
    void setRawBuffer(uint8_t *raw);
    void setBitmap(const BitmapTarget &bitmap);
    // Takes new geometry; the rows already received are to be painted again.
    void setGeometry(const PaintGeometry &geometry);
    const PaintGeometry &geometry() const { return geometry_; }

    // Paints up to maxRows of the rows received before the latest geometry
    // change again; true while more are left.
    bool repaintSlice(int64_t maxRows);
    bool repaintPending() const;

    // Completes the repaint under way; from then on the rows received so far
    // are left as they are, whatever geometry comes.
    void seal();

    // Starts a picture at raw index 0 and row 0 with a cleared bitmap.
    void beginPicture();
    // Raw samples from index 0 to where the row after the last whole row
    // begins, as the rows show them (in the geometry they were sealed in):
    // where a picture that goes on from this one begins.
    double rawSpan() const;
    // Counts the pictures begun.
    uint64_t picture() const { return picture_; }

    // Appends raw bytes (whatever does not fit is dropped) and paints the rows
    // they complete.
    void appendRaw(const uint8_t *bytes, size_t count);
    // Appends a line of 1810 columns as the picture's next raw samples, each
    // the column the painter shows it in at the nominal slant (counted from
    // the picture's first): a line a row.
    void appendLine(const uint8_t *columns);

    // The picture under way lies `by` raw samples further along the signal
    // (negative: back) than its raw samples were taken: they move down the
    // buffer by that much (up, where negative: the picture's first samples,
    // never taken, are those a line on, its first rows being phasing lines
    // alike from line to line), the rows are counted again, and those
    // received are painted again. Not once rows are sealed.
    void moveAlongSignal(int64_t by);

    // The picture ends here: the row it ends in is painted and counted too
    // (white past the end) when it holds at least half a row.
    void endPicture();

    // No row can be added any more: the bitmap or the raw buffer is full.
    bool full() const;

    int64_t lineCount() const { return lineCount_.load(std::memory_order_acquire); }
    size_t rawCount() const { return rawCount_; }

private:
    void paintReadyRows();
    void clearBitmap(int64_t rows);
    void forgetRows();

    uint8_t *raw_ = nullptr;
    size_t rawCount_ = 0;
    BitmapTarget bitmap_;
    PaintGeometry geometry_;
    std::atomic<int64_t> lineCount_{0};
    int64_t repaintedRows_ = 0; // rows from here to staleEnd_ show an older geometry
    int64_t staleEnd_ = 0;
    int64_t sealedRows_ = 0;       // rows below this are never painted again
    PaintGeometry sealedGeometry_; // ... and show this
    int64_t paintedRows_ = 0;      // rows below this may differ from the background
    uint64_t picture_ = 0;
    int64_t linesAppended_ = 0; // lines of this picture appended whole
    int64_t lineRawIndex_ = 0;  // raw index of the next line's first sample
    std::vector<uint8_t> lineRaw_;
};

} // namespace dvd
