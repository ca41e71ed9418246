/*
 * Maps bitmap pixels to samples in the raw line buffer and writes one row at a time as grey
 * pixels. Each column's sample index comes from the slant and offset, truncated. Thresholding for
 * two-level pictures and inversion are applied through a 256-entry table built per row. Pixels
 * whose index falls outside the buffer get the background grey.
 */
#include "LinePainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineConstants.h"

namespace dvd {

bool PaintGeometry::isUsableSlant(double slant)
{
    return std::isfinite(slant) && slant >= kMinSlant && slant <= kMaxSlant;
}

bool BitmapTarget::isUsable(const void *firstRow, int64_t rowBytes, int64_t pixelBytes, int64_t rows)
{
    return firstRow != nullptr && pixelBytes >= 1 && pixelBytes <= kMaxPixelBytes &&
        rowBytes >= kColumns * pixelBytes && rowBytes <= kMaxRowBytes && rows >= 1 && rows <= kRows;
}

int64_t rawIndexFor(const PaintGeometry &geometry, int64_t row, int64_t column)
{
    // The position is truncated, then the offset is added: with slant 1.01519, row 1, column 0
    // gives 1837.49, so 1837 + offset.
    double position = geometry.slant * static_cast<double>(row * kColumns + column);
    return static_cast<int64_t>(position) + geometry.offset;
}

int64_t lastRawIndexOfRow(const PaintGeometry &geometry, int64_t row)
{
    return rawIndexFor(geometry, row, kColumns - 1);
}

uint8_t paintedGrey(const PaintGeometry &geometry, uint8_t raw)
{
    uint8_t grey = raw;
    // Only TwoLevel is thresholded; Grey and Satellite pass the byte through, and inversion comes
    // after thresholding.
    if (geometry.type == FaxType::TwoLevel)
        grey = raw >= 128 ? 255 : 0;
    return geometry.invert ? static_cast<uint8_t>(255 - grey) : grey;
}

namespace {

void putPixel(uint8_t *pixel, int64_t pixelBytes, uint8_t grey)
{
    // grey, grey, grey, opaque; wider pixels keep their extra bytes at 0
    static constexpr int kColourBytes = 3;
    // Narrow pixels take grey in every byte they have. A 5-byte pixel gets grey three times, then
    // 0xFF, then 0.
    int64_t colourBytes = std::min<int64_t>(pixelBytes, kColourBytes);
    std::memset(pixel, grey, static_cast<size_t>(colourBytes));
    if (pixelBytes > kColourBytes) {
        pixel[kColourBytes] = 0xFF;
        std::memset(pixel + kColourBytes + 1, 0, static_cast<size_t>(pixelBytes - kColourBytes - 1));
    }
}

uint8_t *rowStart(const BitmapTarget &bitmap, int64_t row)
{
    return bitmap.firstRow + row * bitmap.rowBytes;
}

} // namespace

void paintRow(const BitmapTarget &bitmap, int64_t row, const uint8_t *raw, size_t rawCount,
              const PaintGeometry &geometry)
{
    if (!bitmap.valid() || row < 0 || row >= bitmap.rows)
        return;
    uint8_t *pixel = rowStart(bitmap, row);
    uint8_t lookup[256];
    for (int value = 0; value < 256; ++value)
        lookup[value] = paintedGrey(geometry, static_cast<uint8_t>(value));
    // A null buffer counts as empty, so every column shows the background.
    auto available = static_cast<int64_t>(raw ? rawCount : 0);
    auto greyAt = [&](int64_t x) {
        int64_t index = rawIndexFor(geometry, row, x);
        return (index >= 0 && index < available) ? lookup[raw[index]] : kBackgroundGrey;
    };
    if (bitmap.pixelBytes == 4) { // the usual bitmap, in a loop of its own
        for (int64_t x = 0; x < kColumns; ++x, pixel += 4) {
            const uint8_t grey = greyAt(x);
            const uint8_t bytes[4] = {grey, grey, grey, 0xFF};
            std::memcpy(pixel, bytes, 4);
        }
        return;
    }
    for (int64_t x = 0; x < kColumns; ++x, pixel += bitmap.pixelBytes)
        putPixel(pixel, bitmap.pixelBytes, greyAt(x));
}

void fillRowBackground(const BitmapTarget &bitmap, int64_t row)
{
    if (!bitmap.valid() || row < 0 || row >= bitmap.rows)
        return;
    uint8_t *pixel = rowStart(bitmap, row);
    // With 4-byte pixels and a white background, every byte is 0xFF, so one memset fills the row.
    if (bitmap.pixelBytes == 4 && kBackgroundGrey == 0xFF) { // white and opaque: every byte 0xFF
        std::memset(pixel, 0xFF, static_cast<size_t>(kColumns) * 4);
        return;
    }
    for (int64_t x = 0; x < kColumns; ++x, pixel += bitmap.pixelBytes)
        putPixel(pixel, bitmap.pixelBytes, kBackgroundGrey);
}

} // namespace dvd
