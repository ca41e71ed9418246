// Paints bitmap rows from the raw line buffer: row n, column x shows raw
// sample trunc(slant * (n * 1810 + x)) + offset, as grey, two-level or
// inverted grey; raw positions not written show the background.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineConstants.h"

namespace dvd {

enum class FaxType { Grey = 0, TwoLevel = 1, Satellite = 2 };

struct PaintGeometry {
    double slant = 1.01519;
    int64_t offset = 0;
    FaxType type = FaxType::Grey;
    bool invert = false;

    static constexpr double kMinSlant = 0.5;
    static constexpr double kMaxSlant = 2.0;
    static constexpr int64_t kMaxOffset = 10000000;
    static bool isUsableSlant(double slant);
};

struct BitmapTarget {
    uint8_t *firstRow = nullptr;
    int64_t rowBytes = 0;
    int64_t pixelBytes = 0;
    int64_t rows = kRows; // a picture ends full at the last of them

    bool valid() const { return firstRow != nullptr; }
    static constexpr int64_t kMaxPixelBytes = 16;
    static constexpr int64_t kMaxRowBytes = 65536;
    // A bitmap description the engine can use: a pointer, 1..16 bytes a pixel,
    // rows wide enough for the 1810 columns and no wider than 64 KiB, 1..4000 rows.
    static bool isUsable(const void *firstRow, int64_t rowBytes, int64_t pixelBytes, int64_t rows = kRows);
};

constexpr uint8_t kBackgroundGrey = 255;

// Raw index shown at column x of row n (may be outside the buffer).
int64_t rawIndexFor(const PaintGeometry &geometry, int64_t row, int64_t column);

// Last raw index row n needs: the row can be painted completely once the raw
// buffer holds more samples than this.
int64_t lastRawIndexOfRow(const PaintGeometry &geometry, int64_t row);

// Grey value painted for a raw luminance byte.
uint8_t paintedGrey(const PaintGeometry &geometry, uint8_t raw);

void paintRow(const BitmapTarget &bitmap, int64_t row, const uint8_t *raw, size_t rawCount,
              const PaintGeometry &geometry);
void fillRowBackground(const BitmapTarget &bitmap, int64_t row);

} // namespace dvd
