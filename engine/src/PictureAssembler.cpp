/*
 * Collects a picture's raw samples into the caller's buffer and paints them into a bitmap row by
 * row as each row's samples arrive, publishing the painted row count in lineCount_ with release
 * order so a reader that acquires it sees those rows. Samples come in directly or as columns
 * turned into raw samples at the nominal slant. moveAlongSignal and setGeometry mark rows stale,
 * and repaintSlice repaints them a few at a time. seal repaints what is stale and freezes the rows
 * and geometry so far; after it, moves are ignored.
 */
#include "PictureAssembler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineConstants.h"

namespace dvd {

void PictureAssembler::setRawBuffer(uint8_t *raw)
{
    raw_ = raw;
    rawCount_ = 0;
    linesAppended_ = lineRawIndex_ = 0;
    forgetRows();
}

void PictureAssembler::setBitmap(const BitmapTarget &bitmap)
{
    bitmap_ = bitmap;
    forgetRows();
    // The rows are cleared in full because the block's contents are unknown; beginPicture clears
    // only the rows painted before.
    clearBitmap(bitmap_.rows); // whatever the new block held
    paintReadyRows();
}

void PictureAssembler::forgetRows()
{
    lineCount_.store(0, std::memory_order_release);
    repaintedRows_ = 0;
    staleEnd_ = 0;
    sealedRows_ = 0;
}

void PictureAssembler::setGeometry(const PaintGeometry &geometry)
{
    geometry_ = geometry;
    // Sealed rows keep the geometry they were painted with; only the rows after them, up to those
    // painted, are repainted.
    repaintedRows_ = sealedRows_;
    staleEnd_ = lineCount_.load(std::memory_order_relaxed);
}

bool PictureAssembler::repaintSlice(int64_t maxRows)
{
    int64_t end = std::min(staleEnd_, repaintedRows_ + maxRows);
    for (; repaintedRows_ < end; ++repaintedRows_)
        paintRow(bitmap_, repaintedRows_, raw_, rawCount_, geometry_);
    return repaintPending();
}

bool PictureAssembler::repaintPending() const
{
    return bitmap_.valid() && repaintedRows_ < staleEnd_;
}

void PictureAssembler::seal()
{
    repaintSlice(staleEnd_);
    sealedRows_ = lineCount_.load(std::memory_order_relaxed);
    sealedGeometry_ = geometry_;
    repaintedRows_ = staleEnd_ = sealedRows_;
}

double PictureAssembler::rawSpan() const
{
    const PaintGeometry &shown = sealedRows_ > 0 ? sealedGeometry_ : geometry_;
    int64_t rows = lineCount();
    // A row painted by endPicture from part of its samples is left out, so the span counts whole
    // rows only.
    if (rows > 0 && lastRawIndexOfRow(shown, rows - 1) >= static_cast<int64_t>(rawCount_))
        --rows; // the row the picture ended in, painted in part
    return shown.slant * static_cast<double>(rows * kColumns);
}

void PictureAssembler::beginPicture()
{
    rawCount_ = 0;
    linesAppended_ = lineRawIndex_ = 0;
    forgetRows();
    ++picture_;
    // Clears only the rows the last picture painted, which is cheaper than clearing the whole
    // bitmap.
    clearBitmap(paintedRows_);
}

void PictureAssembler::appendRaw(const uint8_t *bytes, size_t count)
{
    if (!raw_ || count == 0)
        return;
    size_t room = kRawBytes - rawCount_;
    // Samples beyond the buffer's room are dropped without notice.
    size_t copied = std::min(count, room);
    std::memcpy(raw_ + rawCount_, bytes, copied);
    rawCount_ += copied;
    paintReadyRows();
}

void PictureAssembler::appendLine(const uint8_t *columns)
{
    // The painter shows raw sample trunc(slant * (row * 1810 + column)) at a
    // column; at the nominal slant raw sample i stands for column ceil(i / slant).
    lineRaw_.clear();
    const int64_t lineStart = linesAppended_ * kColumns;
    for (;; ++lineRawIndex_) {
        const auto column =
            static_cast<int64_t>(std::ceil(static_cast<double>(lineRawIndex_) / kRawPerColumn - 1e-9)) - lineStart;
        if (column >= kColumns)
            break;
        lineRaw_.push_back(columns[std::max<int64_t>(column, 0)]);
    }
    ++linesAppended_;
    appendRaw(lineRaw_.data(), lineRaw_.size());
}

void PictureAssembler::moveAlongSignal(int64_t by)
{
    if (!raw_ || by == 0 || sealedRows_ > 0)
        return;
    const auto count = static_cast<int64_t>(rawCount_);
    if (by > 0) {
        const int64_t moved = std::min(by, count);
        std::memmove(raw_, raw_ + moved, static_cast<size_t>(count - moved));
        rawCount_ = static_cast<size_t>(count - moved);
    } else {
        // A move back opens a gap at the front; samples pushed past the buffer's end are lost.
        const int64_t gap = std::min<int64_t>(-by, static_cast<int64_t>(kRawBytes));
        const int64_t kept = std::min(count, static_cast<int64_t>(kRawBytes) - gap);
        std::memmove(raw_ + gap, raw_, static_cast<size_t>(kept));
        const auto line = static_cast<int64_t>(std::lround(geometry_.slant * kColumns));
        for (int64_t i = 0; i < gap; ++i)
            raw_[i] = i + line < kept ? raw_[gap + i + line] : kBackgroundGrey;
        rawCount_ = static_cast<size_t>(gap + kept);
    }
    if (!bitmap_.valid())
        return;
    int64_t rows = 0;
    // Only rows whose last raw sample is still present stay; rows after them are cleared and all
    // kept rows are repainted later by repaintSlice.
    while (rows < bitmap_.rows && lastRawIndexOfRow(geometry_, rows) < static_cast<int64_t>(rawCount_))
        ++rows;
    for (int64_t row = rows; row < lineCount(); ++row)
        fillRowBackground(bitmap_, row);
    lineCount_.store(rows, std::memory_order_release);
    paintedRows_ = std::max(paintedRows_, rows);
    repaintedRows_ = 0;
    staleEnd_ = rows;
}

void PictureAssembler::endPicture()
{
    int64_t row = lineCount_.load(std::memory_order_relaxed);
    if (!bitmap_.valid() || !raw_ || row >= bitmap_.rows)
        return;
    int64_t first = rawIndexFor(geometry_, row, 0);
    int64_t needed = lastRawIndexOfRow(geometry_, row) + 1 - first;
    // The row is painted only if at least half its samples arrived: with 100 needed, 50 paint it
    // and 49 do not.
    if (2 * (static_cast<int64_t>(rawCount_) - first) < needed)
        return;
    paintRow(bitmap_, row, raw_, rawCount_, geometry_);
    paintedRows_ = std::max(paintedRows_, row + 1);
    lineCount_.store(row + 1, std::memory_order_release);
}

bool PictureAssembler::full() const
{
    return lineCount() >= bitmap_.rows || rawCount_ >= kRawBytes;
}

void PictureAssembler::paintReadyRows()
{
    if (!bitmap_.valid() || !raw_)
        return;
    int64_t row = lineCount_.load(std::memory_order_relaxed);
    while (row < bitmap_.rows && lastRawIndexOfRow(geometry_, row) < static_cast<int64_t>(rawCount_)) {
        paintRow(bitmap_, row, raw_, rawCount_, geometry_);
        ++row;
        paintedRows_ = std::max(paintedRows_, row);
        lineCount_.store(row, std::memory_order_release);
    }
}

void PictureAssembler::clearBitmap(int64_t rows)
{
    for (int64_t row = 0; row < rows; ++row)
        fillRowBackground(bitmap_, row);
    paintedRows_ = 0;
}

} // namespace dvd
