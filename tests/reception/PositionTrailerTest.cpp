/*
 * Checks the position trailer: a block appended after an image's bytes holding a start time, a
 * list of satellite position records and the offset where the image ends, framed by
 * POSITION_HEADER and POSITION_END markers, each preceded by a byte holding its length (15, 12).
 * positionTrailerBytes builds the block and parsePositionTrailer checks it from the end back,
 * while appendPositionTrailer and readPositionTrailer do the same on files, the writer replacing
 * the file with a finished copy. Failures come back as an unset flag or trailer together with a
 * text naming the problem.
 */
#include "FileSizeLimit.h"

#include "reception/PositionTrailer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace rv;

namespace {
// Distance, the three doubles and the timestamp step with the index, so a reordered or dropped
// record shows up in comparisons.
std::vector<SatellitePosition> track(int count)
{
    std::vector<SatellitePosition> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back({1000 + i, 10.5 + i, -33.25 + i, 151.125 - i, 850, uint64_t(1700000000 + i)});
    return positions;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Assembles four bytes from `at`, low byte first, whatever the machine's byte order.
uint32_t littleEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
} // namespace

TEST(PositionTrailer, LayoutIsLittleEndianWithMarkersAndBackPointer)
{
    const QByteArray bytes = positionTrailerBytes(1700000123.9, track(1), 5000);
    // 41 bytes of frame (16 header, 4 start time, 4 count, 4 image offset, 13 end) plus 36 per
    // record: distance 4, three doubles 24, height 4, timestamp 4.
    ASSERT_EQ(bytes.size(), 41 + 36);
    EXPECT_EQ(bytes.left(16), QByteArray("\x0fPOSITION_HEADER"));
    EXPECT_EQ(littleEndian32(bytes, 16), 1700000123u) << "start time truncated to whole seconds";
    EXPECT_EQ(littleEndian32(bytes, 20), 1u);
    EXPECT_EQ(littleEndian32(bytes, 24), 1000u);
    double elevation = 0;
    std::memcpy(&elevation, bytes.constData() + 28, 8); // the build machine is little-endian
    EXPECT_EQ(elevation, 10.5);
    EXPECT_EQ(littleEndian32(bytes, 52), 850u);
    EXPECT_EQ(littleEndian32(bytes, 56), 1700000000u);
    EXPECT_EQ(littleEndian32(bytes, 60), 5000u);
    EXPECT_EQ(bytes.right(13), QByteArray("\x0cPOSITION_END"));
}

TEST(PositionTrailer, WideValuesKeepTheirLow32Bits)
{
    SatellitePosition wide{int64_t(0x100000007), 0, 0, 0, int64_t(0x200000009), 0x30000000Bull};
    // Three image bytes precede a trailer whose offset is 3, so it parses; 0x100000007 keeps 7,
    // 0x200000009 keeps 9 and 0x30000000B keeps 11.
    const auto parsed = parsePositionTrailer(QByteArray(3, 'x') + positionTrailerBytes(-1.0, {wide}, 3)).trailer;
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->positions[0].distance, 7);
    EXPECT_EQ(parsed->positions[0].height, 9);
    EXPECT_EQ(parsed->positions[0].timestamp, 11u);
}

TEST(PositionTrailer, AppendedToAnImageAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pass.png");
    const QByteArray image(12345, '\x89');
    writeFile(path, image);

    const TrailerAppendResult result = appendPositionTrailer(path, 1700000000.0, track(100));
    ASSERT_TRUE(result.appended) << result.error.toStdString();
    const QByteArray file = readAll(path);
    // 100 records add 41 + 100 * 36 = 3641 bytes, and the offset sits 17 bytes from the end,
    // before the 13-byte marker.
    EXPECT_EQ(file.size(), image.size() + 3641);
    EXPECT_EQ(file.left(image.size()), image) << "the image data is untouched";
    EXPECT_EQ(littleEndian32(file, file.size() - 17), uint32_t(image.size()));

    const auto trailer = readPositionTrailer(path).trailer;
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->startTime, 1700000000u);
    EXPECT_EQ(trailer->imageBytes, uint32_t(image.size())) << "where the image data ends";
    EXPECT_EQ(trailer->positions, track(100));
}

// A save stopped at any moment, by a kill or a full disk, leaves the image as
// it was or with the whole trailer: the image file is never written in place.
TEST(PositionTrailer, TheImageIsReplacedByACopyNeverChangedInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pass.png");
    const QByteArray image(12345, '\x89');
    writeFile(path, image);
    // A descriptor opened before the append still reads the old bytes afterwards only if the path
    // was given a new file rather than rewritten.
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));

    ASSERT_TRUE(appendPositionTrailer(path, 1700000000.0, track(3)).appended);
    EXPECT_EQ(original.readAll(), image) << "the file as it was is untouched until the copy replaces it";
    EXPECT_EQ(readAll(path).size(), image.size() + 41 + 3 * 36);
    // No temporary copy is left beside the image.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pass.png"});

    const QByteArray withTrailer = readAll(path);
    TrailerAppendResult full;
    {
        // Within this scope the copy of the current file can be written but not the further 3641
        // bytes of a 100-record trailer, so the append fails and the file stays as it was.
        FileSizeLimit limit(withTrailer.size() + 50); // the copy fits, the second trailer does not
        full = appendPositionTrailer(path, 1700000000.0, track(100));
    }
    EXPECT_FALSE(full.appended);
    EXPECT_FALSE(full.error.isEmpty());
    EXPECT_EQ(readAll(path), withTrailer);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pass.png"});
}

TEST(PositionTrailer, CarriesAtMostTheCappedNumberOfRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("flood.png");
    writeFile(path, "PNG");
    // Records past kMaxPositionRecords are dropped from the end, not the start.
    ASSERT_TRUE(appendPositionTrailer(path, 1.0, track(int(kMaxPositionRecords) + 500)).appended);
    const auto trailer = readPositionTrailer(path).trailer;
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->positions, track(int(kMaxPositionRecords))) << "the first reports are kept";
}

TEST(PositionTrailer, EmptyTrackStillGivesATrailer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quiet.jpg");
    writeFile(path, "JPEG");
    // An empty track still gets the 41-byte frame, and start time 0.0 reads back as 0.
    ASSERT_TRUE(appendPositionTrailer(path, 0.0, {}).appended);
    const auto trailer = readPositionTrailer(path).trailer;
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->startTime, 0u);
    EXPECT_TRUE(trailer->positions.empty());
}

TEST(PositionTrailer, NoTrailerForAMissingFileOrAFolder)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("never-saved.png");
    const TrailerAppendResult result = appendPositionTrailer(missing, 1.0, track(2));
    EXPECT_FALSE(result.appended);
    EXPECT_FALSE(result.error.isEmpty());
    // A missing file is not created for the trailer, and a folder path is refused too.
    EXPECT_FALSE(QFile::exists(missing)) << "no file is created for the trailer";
    EXPECT_FALSE(appendPositionTrailer(dir.path(), 1.0, track(2)).appended);
}

TEST(PositionTrailer, ReaderRefusesFilesWithoutAWholeTrailerAndSaysWhy)
{
    // 50 image bytes and 3 records make 199 bytes, with the offset's low byte at 182 holding 50.
    const QByteArray good = QByteArray(50, 'i') + positionTrailerBytes(5.0, track(3), 50);
    ASSERT_TRUE(parsePositionTrailer(good).trailer);
    const qsizetype offsetAt = good.size() - 17;
    const auto changed = [&](qsizetype at, char value) {
        QByteArray bytes = good;
        bytes[at] = value;
        return bytes;
    };

    // Each case breaks one thing; the expected texts show the reader checking size, then the end
    // marker, then the offset against the length, then the header at that offset, then the count.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *problem;
    } cases[] = {
        {"empty file", QByteArray(), "shorter than a position trailer"},
        {"shorter than an empty trailer", QByteArray(40, 'x'), "shorter than a position trailer"},
        {"image without a trailer", QByteArray(500, 'x'), "does not end with the POSITION_END marker"},
        {"last byte cut off", good.left(good.size() - 1), "does not end with the POSITION_END marker"},
        {"end marker misspelt", changed(good.size() - 1, 'X'), "does not end with the POSITION_END marker"},
        {"first byte cut off", good.mid(1), "recorded start does not match the file's length"},
        {"offset one short", changed(offsetAt, 49), "recorded start does not match the file's length"},
        {"offset beyond the file", changed(offsetAt + 3, char(0xff)), "recorded start does not match"},
        {"offset 36 bytes early", changed(offsetAt, 14), "no POSITION_HEADER marker"},
        {"header misspelt", changed(50 + 5, 'x'), "no POSITION_HEADER marker"},
        {"count one more", changed(50 + 20, 4), "record count does not match the file's length"},
        {"count in the billions", changed(50 + 23, char(0x80)), "record count does not match"},
    };
    // Offset 14 lies exactly 36 bytes before the real start, so four whole records still fit and
    // the failure moves on to the header; a high count byte of 0x80 means billions of records, far
    // beyond 199 bytes.
    for (const auto &c : cases) {
        const PositionTrailerReading reading = parsePositionTrailer(c.bytes);
        EXPECT_FALSE(reading.trailer) << c.name;
        EXPECT_TRUE(reading.problem.contains(QLatin1String(c.problem)))
            << c.name << ": " << reading.problem.toStdString();
    }
}

TEST(PositionTrailer, ReadingAMissingFileSaysSo)
{
    QTemporaryDir dir;
    const PositionTrailerReading reading = readPositionTrailer(dir.filePath("gone.png"));
    EXPECT_FALSE(reading.trailer);
    EXPECT_TRUE(reading.problem.startsWith(QLatin1String("the file cannot be read"))) << reading.problem.toStdString();
}
