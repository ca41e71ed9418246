/*
 * Checks openSatelliteImage, which reads a JPEG or PNG picture that ends in a satellite position
 * trailer. It returns the picture twice, plain and with map lines from a WorldMap, along with text
 * rows for a details list and either an error or a warning. The fixture saves pictures and then
 * appends a trailer with appendPositionTrailer; savedWithLongTrailer writes the trailer bytes
 * directly so it can go past the record limit. The shown height follows the record count at two
 * rows per record, and rows the stored picture lacks come out black. The last test checks
 * satelliteChannelArea and satelliteScrollMaximum, which pick one channel's area of the picture
 * and bound the scroll bar.
 */
#include "imaging/SatelliteImage.h"
#include "ImagingFixtures.h"
#include "NotAFile.h"
#include "imaging/MapRaster.h"
#include "reception/PositionTrailer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace rv;

namespace {

// A grey picture whose rows can be told apart.
QImage stripes(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), width, qRgb(y * 7 % 256, 40, 90));
    return picture;
}

std::vector<SatellitePosition> pass(int count)
{
    std::vector<SatellitePosition> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back({2000 + i, 35.5 - i, 0.0, 10.0, 850 + i, uint64_t(1700000000 + i)});
    return positions;
}

class SatelliteImageTest : public ::testing::Test {
protected:
    // dir is declared before map, so it already exists when writeMeridianMap uses it.
    SatelliteImageTest() : map(writeMeridianMap(dir)) { }

    // A picture saved as the receive window saves it in satellite mode.
    QString saved(const QString &name, const QImage &picture, const std::vector<SatellitePosition> &track)
    {
        const QString path = dir.filePath(name);
        // Names ending in png, in any case, are saved as PNG and all others as JPEG at quality
        // 100; the trailer is then appended and must report success.
        EXPECT_TRUE(picture.save(path, name.endsWith("png", Qt::CaseInsensitive) ? "png" : "jpeg", 100));
        EXPECT_TRUE(appendPositionTrailer(path, 1700000000.0, track).appended);
        return path;
    }

    // A PNG picture whose trailer holds more records than the receive window
    // writes (it keeps at most kMaxPositionRecords), as another writer's may.
    QString savedWithLongTrailer(const QString &name, const QImage &picture,
                                 const std::vector<SatellitePosition> &track)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        // The trailer's image-byte count is the PNG's size, read before any trailer bytes are
        // written.
        file.write(positionTrailerBytes(1700000000.0, track, uint32_t(file.size())));
        return path;
    }

    QTemporaryDir dir;
    WorldMap map;
};

} // namespace

TEST_F(SatelliteImageTest, ShowsTwoRowsPerRecordWithTheMapPlacedByEachRecord)
{
    const QImage source = stripes(1810, 10);
    const QString path = saved("pass.b.png", source, pass(3));
    const SatelliteImageOpening opened = openSatelliteImage(path, map);
    ASSERT_TRUE(opened.image) << opened.error.toStdString();
    EXPECT_TRUE(opened.error.isEmpty());
    const SatelliteImage &image = *opened.image;

    EXPECT_EQ(image.trailer.positions, pass(3));
    // Three records give six shown rows, although ten are stored.
    EXPECT_EQ(image.plain.size(), QSize(1810, 6)) << "the rows follow the record count, not the stored height";
    EXPECT_EQ(image.withMap.size(), QSize(1810, 6));
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(image.plain.pixel(1000, y), source.pixel(1000, y)) << y;
    for (int y = 0; y < 6; ++y) {
        // Column 411 of each strip holds the meridian on every row, because every record is at
        // longitude 10.
        EXPECT_EQ(image.withMap.pixel(74 + 411, y), 0xffff0000) << y;
        EXPECT_EQ(image.withMap.pixel(978 + 411, y), 0xffff0000) << y;
        EXPECT_EQ(image.plain.pixel(74 + 411, y), source.pixel(74 + 411, y)) << "the plain picture has no map";
    }
    // Away from the meridian, the map copy keeps the source pixel.
    EXPECT_EQ(image.withMap.pixel(1000, 3), source.pixel(1000, 3));

    // The rows are the trailer header with its image-byte count, the trailer time, the record
    // count, the stored width and height, the shown width and height, and then one line per record
    // with three decimals for elevation, latitude and longitude.
    const QStringList expected{
        QStringLiteral("POSITION_HEADER %1 POSITION_END").arg(image.trailer.imageBytes),
        "1700000000",
        "3",
        "1810 10",
        "1810 6",
        "2000  35.500  0.000  10.000  850  1700000000",
        "2001  34.500  0.000  10.000  851  1700000001",
        "2002  33.500  0.000  10.000  852  1700000002",
    };
    EXPECT_EQ(opened.listRows, expected);
}

TEST_F(SatelliteImageTest, JpegNamesInAnyCaseAndShortPicturesGetBlackRows)
{
    // Mixed-case jpg and jpeg names save as JPEG and must open. Three stored rows and two records
    // give four shown rows, and the missing fourth row is black but still carries the map.
    for (const QString name : {"pass.jpg", "pass.JPEG", "pass.Jpeg"}) {
        const SatelliteImageOpening opened = openSatelliteImage(saved(name, stripes(1810, 3), pass(2)), map);
        ASSERT_TRUE(opened.image) << name.toStdString() << ": " << opened.error.toStdString();
        EXPECT_EQ(opened.image->plain.size(), QSize(1810, 4));
        EXPECT_EQ(opened.listRows.at(3), "1810 3");
        EXPECT_EQ(qRed(opened.image->plain.pixel(5, 3)), 0) << "the stored picture has no row 3";
        EXPECT_EQ(opened.image->withMap.pixel(74 + 411, 3), 0xffff0000) << "the map still shows there";
    }
}

TEST_F(SatelliteImageTest, RefusesFilesItCannotShowWithAMessage)
{
    const QString noTrailer = dir.filePath("plain.png");
    ASSERT_TRUE(stripes(1810, 4).save(noTrailer));
    const QString cutTrailer = dir.filePath("cut.png");
    QFile::copy(saved("whole.png", stripes(1810, 4), pass(2)), cutTrailer);
    QFile cut(cutTrailer);
    // Copying a good file and dropping its last byte breaks the trailer's end.
    ASSERT_TRUE(cut.resize(cut.size() - 1));
    const QString huge = dir.filePath("huge.png");
    QFile hugeFile(huge);
    // The resize alone makes the file one byte past kMaxSatelliteFileBytes without writing any
    // data.
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(kMaxSatelliteFileBytes + 1));
    hugeFile.close();

    const struct {
        const char *name;
        QString path;
        const char *error;
        int listRows;
    } cases[] = {
        {"no trailer", noTrailer, "no valid satellite position trailer: the file does not end", 0},
        {"trailer cut short", cutTrailer, "no valid satellite position trailer", 0},
        {"missing file", dir.filePath("none.png"), "The file cannot be read", 0},
        {"too large", huge, "too large for a satellite image", 0},
        {"one pixel narrow", saved("narrow.png", stripes(1809, 4), pass(2)), "The image is not the correct width", 3},
        {"one pixel wide", saved("wide.jpg", stripes(1811, 4), pass(2)), "The image is not the correct width", 3},
        {"more positions than can be shown",
         savedWithLongTrailer("long.png", stripes(1810, 4), pass(kMaxShownPositions + 1)), "at most 4000 can be shown",
         3},
        {"neither JPEG nor PNG by name", saved("pass.gif", stripes(1810, 4), pass(2)), "neither a JPEG nor a PNG", 3},
    };
    // Files refused before the trailer is read list no rows. Those refused after reading it list
    // the header, time and record count.
    for (const auto &c : cases) {
        const SatelliteImageOpening opened = openSatelliteImage(c.path, map);
        EXPECT_FALSE(opened.image) << c.name;
        EXPECT_TRUE(opened.error.contains(QLatin1String(c.error))) << c.name << ": " << opened.error.toStdString();
        EXPECT_EQ(opened.listRows.size(), c.listRows) << c.name;
    }
}

// The viewer neither waits on a FIFO nor reads a device without end.
TEST_F(SatelliteImageTest, SomethingElseThanAFileIsRefusedWithoutBeingOpened)
{
    // Each entry from notFilesIn must be refused, through readingWithoutOpening, with a message
    // that names its path and kind.
    for (const NotAFile &thing : notFilesIn(dir.path(), "pass.png")) {
        const SatelliteImageOpening opened =
            readingWithoutOpening(thing, [&] { return openSatelliteImage(thing.path, map); });
        EXPECT_FALSE(opened.image) << thing.kind;
        EXPECT_TRUE(opened.error.contains(thing.path + " is " + thing.kind + ", not a file"))
            << opened.error.toStdString();
    }
}

TEST_F(SatelliteImageTest, PositionsAreListedWithAFixedNumberOfDecimals)
{
    std::vector<SatellitePosition> track = pass(1);
    // 12/7 lists as 1.714, 5.6899999999999995 as 5.690 and 0.1 + 0.2 as 0.300, so angles are
    // rounded to three decimals rather than printed in their shortest form.
    track[0].elevation = 12.0 / 7.0;
    track[0].latitude = 5.6899999999999995;
    track[0].longitude = 0.1 + 0.2;
    const SatelliteImageOpening opened = openSatelliteImage(saved("pass.png", stripes(1810, 2), track), map);
    ASSERT_TRUE(opened.image) << opened.error.toStdString();
    EXPECT_EQ(opened.listRows.last(), "2000  1.714  5.690  0.300  850  1700000000");
}

TEST_F(SatelliteImageTest, APictureWithoutPositionsIsShownWholeWithoutMapLines)
{
    const QImage source = stripes(1810, 4);
    // An empty position list still gets a trailer; the picture opens whole, with a warning instead
    // of an error.
    const SatelliteImageOpening opened = openSatelliteImage(saved("quiet.png", source, {}), map);
    ASSERT_TRUE(opened.image) << opened.error.toStdString();
    EXPECT_TRUE(opened.error.isEmpty());
    EXPECT_TRUE(opened.warning.contains("no satellite positions")) << opened.warning.toStdString();
    EXPECT_EQ(opened.image->plain.size(), QSize(1810, 4)) << "the stored picture, whole";
    EXPECT_EQ(opened.image->withMap, opened.image->plain) << "nothing places map lines";
    EXPECT_EQ(opened.image->plain.pixel(74 + 411, 3), source.pixel(74 + 411, 3));
    // Skipping the header and time leaves zero records and the stored size repeated as the shown
    // size.
    EXPECT_EQ(opened.listRows.mid(2), QStringList({"0", "1810 4", "1810 4"}));

    const SatelliteImageOpening placed = openSatelliteImage(saved("pass.png", source, pass(2)), map);
    EXPECT_TRUE(placed.warning.isEmpty());
}

TEST(SatelliteView, ChannelAreasAndScrollRange)
{
    // Channel A's area starts at picture column 0 and B's at 905. The y offset and height come
    // from the arguments, and the width stays 905 even on a wider canvas.
    EXPECT_EQ(satelliteChannelArea(SatelliteChannel::A, 0, {905, 1012}), QRect(0, 0, 905, 1012));
    EXPECT_EQ(satelliteChannelArea(SatelliteChannel::B, 37, {905, 1012}), QRect(905, 37, 905, 1012));
    EXPECT_EQ(satelliteChannelArea(SatelliteChannel::A, 0, {1200, 50}), QRect(0, 0, 905, 50))
        << "a wider canvas still shows one channel";

    // The maximum is the picture height less the canvas height, 3000 - 1012 = 1988, and it does
    // not go below 0.
    EXPECT_EQ(satelliteScrollMaximum(3000, 1012), 1988);
    EXPECT_EQ(satelliteScrollMaximum(3000, 1012 + 100), 1888) << "a taller window lowers the maximum";
    EXPECT_EQ(satelliteScrollMaximum(600, 1012), 0) << "a picture shorter than the canvas";
}
