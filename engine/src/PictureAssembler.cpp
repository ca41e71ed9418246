#include "PictureAssembler.h"

#include <algorithm>
#include <cstring>

#include "EngineConstants.h"

namespace dvd {

void PictureAssembler::setRawBuffer(uint8_t *raw)
{
    raw_ = raw;
    rawCount_ = 0;
    lineCount_.store(0, std::memory_order_release);
}

void PictureAssembler::setBitmap(const BitmapTarget &bitmap)
{
    bitmap_ = bitmap;
    lineCount_.store(0, std::memory_order_release);
    clearBitmap();
    paintReadyRows();
}

void PictureAssembler::setGeometry(const PaintGeometry &geometry)
{
    geometry_ = geometry;
    repaintReceivedRows();
}

void PictureAssembler::beginPicture()
{
    rawCount_ = 0;
    lineCount_.store(0, std::memory_order_release);
    clearBitmap();
}

void PictureAssembler::appendRaw(const uint8_t *bytes, size_t count)
{
    if (!raw_ || count == 0)
        return;
    size_t room = kRawBytes - rawCount_;
    size_t copied = std::min(count, room);
    std::memcpy(raw_ + rawCount_, bytes, copied);
    rawCount_ += copied;
    paintReadyRows();
}

bool PictureAssembler::full() const
{
    return lineCount() >= kRows || rawCount_ >= kRawBytes;
}

void PictureAssembler::paintReadyRows()
{
    if (!bitmap_.valid() || !raw_)
        return;
    int64_t row = lineCount_.load(std::memory_order_relaxed);
    while (row < kRows && lastRawIndexOfRow(geometry_, row) < static_cast<int64_t>(rawCount_)) {
        paintRow(bitmap_, row, raw_, rawCount_, geometry_);
        ++row;
        lineCount_.store(row, std::memory_order_release);
    }
}

void PictureAssembler::repaintReceivedRows()
{
    int64_t rows = lineCount_.load(std::memory_order_relaxed);
    for (int64_t row = 0; row < rows; ++row)
        paintRow(bitmap_, row, raw_, rawCount_, geometry_);
    paintReadyRows();
}

void PictureAssembler::clearBitmap()
{
    for (int64_t row = 0; row < kRows; ++row)
        fillRowBackground(bitmap_, row);
}

} // namespace dvd
