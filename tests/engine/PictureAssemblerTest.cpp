/*
 * Tests feed raw bytes to a PictureAssembler through appendRaw and read back the grey it paints
 * into a bitmap, a row counted only once all its raw samples are in. A change of geometry paints
 * new rows with it at once and leaves older rows for repaintSlice or seal to repaint; once sealed,
 * a picture is neither repainted nor moved. beginPicture starts over at row zero, and the buffers
 * bound how many raw bytes and rows are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineConstants.h"
#include "PictureAssembler.h"

using dvd::PaintGeometry;

namespace {

struct AssemblerFixture : testing::Test {
    // The raw buffer holds kRawBytes and the bitmap four bytes a pixel over kColumns by kRows,
    // both zeroed; the assembler paints into these vectors rather than owning its own.
    AssemblerFixture() : raw(dvd::kRawBytes, 0), bitmap(static_cast<size_t>(dvd::kColumns) * dvd::kRows * 4, 0)
    {
        assembler.setRawBuffer(raw.data());
        // A row of kColumns * 4 bytes and four bytes a pixel, so grey() reads each pixel's first
        // byte.
        assembler.setBitmap({bitmap.data(), dvd::kColumns * 4, 4});
        assembler.beginPicture();
    }
    uint8_t grey(int64_t row, int64_t column) const
    {
        return bitmap[static_cast<size_t>((row * dvd::kColumns + column) * 4)];
    }
    void append(size_t count, uint8_t value)
    {
        std::vector<uint8_t> bytes(count, value);
        assembler.appendRaw(bytes.data(), bytes.size());
    }

    std::vector<uint8_t> raw;
    std::vector<uint8_t> bitmap;
    dvd::PictureAssembler assembler;
};

} // namespace

TEST_F(AssemblerFixture, CountsARowOnlyOnceAllItsSamplesAreThere)
{
    // One past the last raw index row 0 reads is how many samples that row needs.
    int64_t needed = dvd::lastRawIndexOfRow(assembler.geometry(), 0) + 1; // 1838 at 1.01519
    // One sample short of that count, row 0 is not yet whole and stays uncounted.
    append(static_cast<size_t>(needed - 1), 40);
    EXPECT_EQ(assembler.lineCount(), 0);
    append(1, 40);
    EXPECT_EQ(assembler.lineCount(), 1);
    // Column 1809 is the row's last, painted only after the final sample arrives.
    EXPECT_EQ(grey(0, 1809), 40);
    EXPECT_EQ(grey(1, 0), dvd::kBackgroundGrey) << "row 1 not painted yet";
}

TEST_F(AssemblerFixture, RepaintsReceivedRowsWhenTheGeometryChanges)
{
    // Each byte is its index modulo 256, so a painted grey tells which raw sample it came from.
    std::vector<uint8_t> ramp(5500);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<uint8_t>(i);
    assembler.appendRaw(ramp.data(), ramp.size());
    // At the default slant 5500 samples fill two rows but not three.
    ASSERT_EQ(assembler.lineCount(), 2);

    PaintGeometry geometry;
    // A slant of 1.0 gives one raw sample a column, so row r column c reads raw r * 1810 + c +
    // offset.
    geometry.slant = 1.0;
    geometry.offset = 100;
    geometry.invert = true;
    assembler.setGeometry(geometry);
    EXPECT_TRUE(assembler.repaintPending());
    // Repaints one slice at a time until it reports nothing left.
    while (assembler.repaintSlice(1)) { }
    EXPECT_EQ(grey(0, 0), 255 - ramp[100]);
    // Row 1 column 5 reads raw 1915, byte 123, inverted to 132.
    EXPECT_EQ(grey(1, 5), 255 - ramp[1810 + 5 + 100]);
    // At one sample a column the same 5500 bytes may make a third row, hence at least two.
    EXPECT_GE(assembler.lineCount(), 2);
}

// Rows painted as they arrive already show the geometry; only those received
// before a change are painted again, and none of a sealed picture.
TEST_F(AssemblerFixture, RepaintsOnlyRowsOlderThanTheGeometryAndNoneOnceSealed)
{
    append(5500, 40);
    ASSERT_EQ(assembler.lineCount(), 2);
    EXPECT_FALSE(assembler.repaintPending()) << "rows painted as they came";

    PaintGeometry inverted;
    inverted.invert = true;
    assembler.setGeometry(inverted);
    // 6500 samples in all make the third row.
    append(1000, 40);
    ASSERT_EQ(assembler.lineCount(), 3);
    EXPECT_EQ(grey(2, 0), 255 - 40) << "a new row shows the new geometry at once";
    EXPECT_EQ(grey(0, 0), 40) << "an older row waits for its repaint";
    EXPECT_TRUE(assembler.repaintPending());
    assembler.seal();
    EXPECT_FALSE(assembler.repaintPending());
    EXPECT_EQ(grey(0, 0), 255 - 40) << "sealing completes the repaint";

    // After sealing, a geometry change leaves no repaint pending.
    assembler.setGeometry(PaintGeometry{});
    EXPECT_FALSE(assembler.repaintPending());
    EXPECT_FALSE(assembler.repaintSlice(dvd::kRows));
    EXPECT_EQ(grey(1, 0), 255 - 40) << "a sealed row is never painted again";
    append(2000, 40);
    EXPECT_EQ(grey(3, 0), 40) << "rows that come later show the geometry";

    // A new picture is unsealed, so a later change marks its rows for repaint again.
    assembler.beginPicture();
    append(5500, 40);
    assembler.setGeometry(inverted);
    EXPECT_TRUE(assembler.repaintPending()) << "a new picture is not sealed";
}

// Phasing lines whose white pulse (92 raw samples, 5 % of a line) begins
// 46 raw samples into each row or 46 before it, three rows and the raw
// samples up to that place in the fourth: moved along the signal by that
// much, every row begins with the pulse (the first one's beginning taken
// from the row after it), and three rows are counted. A sealed picture
// is never moved.
TEST_F(AssemblerFixture, MovesThePictureAlongTheSignalAndPaintsItsRowsAgain)
{
    struct Case {
        int64_t pulseAt; // raw samples into each row
        bool sealed;
    };
    // Raw samples in one line: the slant times the columns.
    const double line = assembler.geometry().slant * dvd::kColumns;
    const auto rows = static_cast<int64_t>(std::ceil(3.0 * line));
    for (const Case &c : {Case{46, false}, Case{-46, false}, Case{46, true}}) {
        assembler.beginPicture();
        // Enough for three rows plus the pulse's shift, 46 more or 46 fewer.
        std::vector<uint8_t> bytes(static_cast<size_t>(rows + c.pulseAt));
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Adding a whole line keeps fmod's argument non-negative for the first samples.
            const double intoLine = std::fmod(static_cast<double>(i) - static_cast<double>(c.pulseAt) + line, line);
            bytes[i] = intoLine < 92.0 ? 255 : 0;
        }
        assembler.appendRaw(bytes.data(), bytes.size());
        if (c.sealed)
            assembler.seal();
        // Moving a sealed picture does nothing, so the sealed case keeps black at column 20,
        // before its pulse.
        assembler.moveAlongSignal(c.pulseAt);
        assembler.seal();
        const std::string which = std::to_string(c.pulseAt) + (c.sealed ? ", sealed" : "");
        for (int64_t row = 0; row < 2; ++row) {
            EXPECT_EQ(grey(row, 20), c.sealed ? 0 : 255) << which << ", row " << row;
            EXPECT_EQ(grey(row, 70), 255) << which << ", row " << row;
            EXPECT_EQ(grey(row, 1000), 0) << which << ", row " << row;
        }
        EXPECT_EQ(assembler.lineCount(), 3) << which;
    }
}

TEST_F(AssemblerFixture, NewPictureStartsAtRowZeroWithAClearedBitmap)
{
    append(5000, 0);
    ASSERT_GT(assembler.lineCount(), 0);
    assembler.beginPicture();
    EXPECT_EQ(assembler.lineCount(), 0);
    EXPECT_EQ(assembler.rawCount(), 0u);
    EXPECT_EQ(grey(0, 0), dvd::kBackgroundGrey);
}

TEST_F(AssemblerFixture, StopsAtTheLastRowAndNeverWritesPastTheBuffers)
{
    PaintGeometry geometry;
    // Rows this long use up the raw buffer well before the last row.
    geometry.slant = 2.0; // more raw samples a row than the raw buffer holds for 4000 rows
    assembler.setGeometry(geometry);
    for (int i = 0; i < 12; ++i)
        append(1000000, 200);
    // Twelve million bytes stop at the raw buffer's size, none written past it.
    EXPECT_EQ(assembler.rawCount(), dvd::kRawBytes);
    EXPECT_TRUE(assembler.full());
    EXPECT_LT(assembler.lineCount(), dvd::kRows);

    assembler.beginPicture();
    assembler.setGeometry(PaintGeometry{});
    for (int i = 0; i < 12; ++i)
        append(1000000, 100);
    // At the default slant the rows run out first, and the last pixel is painted.
    EXPECT_EQ(assembler.lineCount(), dvd::kRows);
    EXPECT_TRUE(assembler.full());
    EXPECT_EQ(grey(dvd::kRows - 1, dvd::kColumns - 1), 100);
}

TEST(PictureAssembler, PaintsNothingWithoutABitmapAndCatchesUpWhenGivenOne)
{
    std::vector<uint8_t> raw(dvd::kRawBytes);
    dvd::PictureAssembler assembler;
    assembler.setRawBuffer(raw.data());
    std::vector<uint8_t> bytes(4000, 9);
    assembler.appendRaw(bytes.data(), bytes.size());
    // With no bitmap nothing is painted, and rows are not counted either.
    EXPECT_EQ(assembler.lineCount(), 0);
    std::vector<uint8_t> bitmap(static_cast<size_t>(dvd::kColumns) * dvd::kRows);
    assembler.setBitmap({bitmap.data(), dvd::kColumns, 1});
    // Given a one-byte-a-pixel bitmap, the 4000 waiting samples are painted as two rows.
    EXPECT_EQ(assembler.lineCount(), 2);
    EXPECT_EQ(bitmap[0], 9);
}
