/*
 * Tests the row painter. It checks which raw sample each bitmap pixel shows under a slant and an
 * offset, and how a raw value becomes a grey for each fax type, with and without inversion. It
 * also checks that painting one row writes only that row's pixels, in 4-byte and 1-byte layouts,
 * with background grey where no raw sample exists. RowFixture puts one row between guard bytes set
 * to 0xAB, so any write outside the row or into its padding shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineConstants.h"
#include "LinePainter.h"

using dvd::BitmapTarget;
using dvd::FaxType;
using dvd::PaintGeometry;

namespace {

// Guard bytes on each side of the row; any byte here that is no longer 0xAB means a write outside
// the row.
constexpr int64_t kGuard = 64;

// One bitmap row with guard bytes on both sides.
struct RowFixture {
    // rowBytes is dvd::kColumns times bytesPerPixel plus padding. The whole buffer, guards
    // included, starts as 0xAB, so padding and guards can be told from painted bytes.
    explicit RowFixture(int64_t bytesPerPixel, int64_t padding = 0)
        : pixelBytes(bytesPerPixel), rowBytes(dvd::kColumns * bytesPerPixel + padding),
          memory(static_cast<size_t>(rowBytes + 2 * kGuard), 0xAB)
    {
    }
    BitmapTarget target() { return {memory.data() + kGuard, rowBytes, pixelBytes}; }
    // Byte `byte` of pixel x, counted from the start of the row rather than of the buffer.
    uint8_t pixel(int64_t x, int64_t byte = 0) const { return memory[kGuard + x * pixelBytes + byte]; }
    bool guardsIntact() const
    {
        for (int64_t i = 0; i < kGuard; ++i)
            if (memory[i] != 0xAB || memory[memory.size() - 1 - i] != 0xAB)
                return false;
        return true;
    }
    int64_t pixelBytes;
    int64_t rowBytes;
    std::vector<uint8_t> memory;
};

std::vector<uint8_t> rampRaw(size_t count)
{
    std::vector<uint8_t> raw(count);
    for (size_t i = 0; i < count; ++i)
        raw[i] = static_cast<uint8_t>(i * 7);
    return raw;
}

} // namespace

TEST(LinePainter, RowShowsSlantedAndOffsetRawSamples)
{
    PaintGeometry geometry;
    geometry.slant = 1.01519;
    geometry.offset = 37;
    // Row 5, column 17: 1.01519 × (5·1810 + 17) = 1.01519 × 9067 ≈ 9204.73, truncated to 9204,
    // plus 37 gives 9241.
    for (auto [row, column] : {std::pair<int64_t, int64_t>{0, 0}, {0, 1809}, {5, 17}, {3999, 1809}})
        EXPECT_EQ(dvd::rawIndexFor(geometry, row, column),
                  static_cast<int64_t>(1.01519 * static_cast<double>(row * 1810 + column)) + 37);
    // A row's last raw index is the one its final column, 1809, reads.
    EXPECT_EQ(dvd::lastRawIndexOfRow(geometry, 2), dvd::rawIndexFor(geometry, 2, 1809));
}

TEST(LinePainter, PaintsGreyTwoLevelAndInvertedPixels)
{
    struct Case {
        FaxType type;
        bool invert;
        uint8_t raw;
        uint8_t expected;
    };
    // Inverting grey 77 gives 255 − 77 = 178. Two-level splits between 127 and 128. Inverted
    // two-level 200 turns black. Satellite passes grey through.
    for (Case c : {Case{FaxType::Grey, false, 77, 77},
                   {FaxType::Grey, true, 77, 178},
                   {FaxType::TwoLevel, false, 127, 0},
                   {FaxType::TwoLevel, false, 128, 255},
                   {FaxType::TwoLevel, true, 200, 0},
                   {FaxType::Satellite, false, 90, 90}}) {
        PaintGeometry geometry;
        geometry.type = c.type;
        geometry.invert = c.invert;
        EXPECT_EQ(dvd::paintedGrey(geometry, c.raw), c.expected);
    }
}

TEST(LinePainter, WritesGreyGreyGreyOpaqueAndStaysInsideTheRow)
{
    std::vector<uint8_t> raw = rampRaw(4000);
    PaintGeometry geometry;
    geometry.slant = 1.0;
    RowFixture fixture(4, 8);
    // With slant 1 and offset 0, pixel x shows raw[x], a ramp of x·7 kept to a byte.
    dvd::paintRow(fixture.target(), 0, raw.data(), raw.size(), geometry);
    for (int64_t x : {0, 1, 1000, 1809}) {
        for (int byte = 0; byte < 3; ++byte)
            EXPECT_EQ(fixture.pixel(x, byte), raw[static_cast<size_t>(x)]);
        // The fourth byte of each 4-byte pixel is written fully opaque.
        EXPECT_EQ(fixture.pixel(x, 3), 0xFF);
    }
    // The 8 padding bytes after the 1810 pixels must stay as they were.
    EXPECT_EQ(fixture.memory[kGuard + 1810 * 4], 0xAB) << "row padding untouched";
    EXPECT_TRUE(fixture.guardsIntact());
}

TEST(LinePainter, ShowsBackgroundWhereNoRawSampleWasWritten)
{
    std::vector<uint8_t> raw(1000, 10);
    PaintGeometry geometry;
    geometry.slant = 1.0;
    // Offset −5 makes pixel x read raw[x − 5]. Pixel 4 falls before the first sample and pixel
    // 1005 past the 1000th, so both show background.
    geometry.offset = -5;
    RowFixture fixture(1);
    dvd::paintRow(fixture.target(), 0, raw.data(), raw.size(), geometry);
    EXPECT_EQ(fixture.pixel(4), dvd::kBackgroundGrey);
    EXPECT_EQ(fixture.pixel(5), 10);
    EXPECT_EQ(fixture.pixel(1004), 10);
    EXPECT_EQ(fixture.pixel(1005), dvd::kBackgroundGrey);
    EXPECT_TRUE(fixture.guardsIntact());
}

TEST(LinePainter, AcceptsOnlyUsableBitmapsAndSlants)
{
    uint8_t byte = 0;
    // A row is usable only with a non-null pointer, at least 1810 pixels' worth of bytes, and a
    // plausible pixel size. Null, short, negative and oversized rows are refused, as are 0 or 17
    // bytes per pixel.
    EXPECT_TRUE(BitmapTarget::isUsable(&byte, 1810 * 4, 4));
    EXPECT_TRUE(BitmapTarget::isUsable(&byte, 1810, 1));
    EXPECT_FALSE(BitmapTarget::isUsable(nullptr, 1810 * 4, 4));
    EXPECT_FALSE(BitmapTarget::isUsable(&byte, 1810 * 4 - 1, 4));
    EXPECT_FALSE(BitmapTarget::isUsable(&byte, -7240, 4));
    EXPECT_FALSE(BitmapTarget::isUsable(&byte, 1810 * 4, 0));
    EXPECT_FALSE(BitmapTarget::isUsable(&byte, 1810 * 40, 17));
    EXPECT_FALSE(BitmapTarget::isUsable(&byte, INT64_MAX, 4));
    // Zero, negative, NaN, infinite and huge slants are all refused.
    for (double slant : {0.0, -1.01519, std::nan(""), double(INFINITY), 1e9})
        EXPECT_FALSE(PaintGeometry::isUsableSlant(slant)) << slant;
    EXPECT_TRUE(PaintGeometry::isUsableSlant(1.01519));
}
