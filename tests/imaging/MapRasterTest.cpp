/*
 * Checks how MapRaster turns longitude and latitude polylines into a grid of line cells, how
 * overlayCellIndex and paintMapOverlay place that grid on a two-channel satellite picture, and how
 * WorldMap reads a map file once and keeps the result. A MapRaster is built from MapLineObject
 * polylines and a cells-per-degree count. The tests read cells back through isLineAt with a flat
 * index of column plus row times width. The helpers build polylines, read a cell by column and
 * row, collect the red runs of a painted row, and make positions that carry only latitude and
 * longitude. Painted map lines are pure red, so redRuns can find them against a background that
 * has no pure red.
 */
#include "imaging/MapRaster.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace rv;

namespace {
// Builds a polyline from (longitude, latitude) pairs, appending to both arrays in step so they
// keep the same length and order.
MapLineObject polyline(std::initializer_list<std::pair<double, double>> lonLat)
{
    MapLineObject line;
    for (const auto &[lon, lat] : lonLat) {
        line.lon.push_back(lon);
        line.lat.push_back(lat);
    }
    return line;
}

// The row product is taken in qint64, matching the 64-bit flat index that isLineAt accepts.
bool lineAt(const MapRaster &map, int x, int y)
{
    return map.isLineAt(x + qint64(y) * map.width());
}

// Opaque and never pure red, so only pixels painted by the overlay count in redRuns.
constexpr QRgb kBackground = 0xff102030;

// Red columns of a picture row, as a list of [first, last] runs.
std::vector<std::pair<int, int>> redRuns(const QImage &picture, int y)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != 0xffff0000)
            continue;
        // Extends the last run when x directly follows its end and otherwise opens a new run; red
        // at 3, 4, 5 and 9 gives {3, 5} and {9, 9}.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// Sets only latitude and longitude.
SatellitePosition at(double latitude, double longitude)
{
    SatellitePosition p;
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}
} // namespace

// At one cell a degree, longitude 10.5 falls in column 10.5 + 180 = 190 and latitude -89.5 in row
// -89.5 + 90 = 0, so the first polyline covers columns 190 to 192 of row 0. The one-point polyline
// at (-179.5, 45.5) lands in column 0, row 135.
TEST(MapRaster, RowsRunFromSouthToNorthAndColumnsFromTheAntimeridianEast)
{
    // One cell a degree: a 360 x 180 grid.
    const MapRaster map({polyline({{10.5, -89.5}, {12.5, -89.5}}), polyline({{-179.5, 45.5}})}, 1);
    ASSERT_EQ(map.width(), 360);
    ASSERT_EQ(map.height(), 180);
    for (int x = 190; x <= 192; ++x)
        EXPECT_TRUE(lineAt(map, x, 0)) << x;
    EXPECT_FALSE(lineAt(map, 189, 0));
    EXPECT_FALSE(lineAt(map, 193, 0));
    EXPECT_FALSE(lineAt(map, 190, 179)) << "latitude -89.5 is the bottom row of the grid, row 0";
    EXPECT_TRUE(lineAt(map, 0, 135)) << "a one-point polyline is a dot";
    // Indices below zero or at width times height fall outside the grid and read as no line.
    EXPECT_FALSE(map.isLineAt(-1));
    EXPECT_FALSE(map.isLineAt(360 * 180));
}

TEST(MapRaster, ASlopedLineSetsTheCellsOfBothEndsAndOneCellInEveryColumnBetween)
{
    // -179.9 and -170.1 map to columns 0.1 and 9.9, and the latitudes to rows 0.9 and 4.1, so the
    // ends fall in cells (0, 0) and (9, 4): ten columns with one cell each.
    const MapRaster map({polyline({{-179.9, -89.1}, {-170.1, -85.9}})}, 1); // cells (0, 0) to (9, 4)
    int cells = 0;
    for (int x = 0; x < 12; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 6; ++y)
            inColumn += lineAt(map, x, y);
        EXPECT_EQ(inColumn, x <= 9 ? 1 : 0) << "column " << x;
        cells += inColumn;
    }
    EXPECT_EQ(cells, 10);
    EXPECT_TRUE(lineAt(map, 0, 0));
    EXPECT_TRUE(lineAt(map, 9, 4));
}

TEST(MapRaster, PolylinesAreNotJoinedAndTheAntimeridianIsNotWrapped)
{
    // The two meridians sit in columns 180 and 185 from row 90 up, and column 183 between them
    // must stay empty. The third polyline runs from column 359 to column 0 along row 150, so it is
    // drawn across the whole grid instead of taking the one-cell step around.
    const MapRaster map({polyline({{0.5, 0.5}, {0.5, 3.5}}), polyline({{5.5, 0.5}, {5.5, 3.5}}),
                         polyline({{179.5, 60.5}, {-179.5, 60.5}})},
                        1);
    EXPECT_FALSE(lineAt(map, 183, 90)) << "no line between the end of one polyline and the start of the next";
    EXPECT_TRUE(lineAt(map, 180, 150)) << "a segment from 179.5 to -179.5 crosses the whole grid";
}

TEST(MapRaster, OffTheGlobePartsAreClipped)
{
    // From far beyond the south-west corner to beyond the north-east one; almost flat from beyond
    // both edges; a dot on the north-east corner; a single point at longitude 500.
    const MapRaster map({polyline({{-200, -100}, {200, 100}}), polyline({{1e6, 0}, {-1e6, 0.5}}), polyline({{180, 90}}),
                         polyline({{500, 10}})},
                        1);
    EXPECT_TRUE(lineAt(map, 180, 90)) << "the part on the globe is drawn";
    EXPECT_TRUE(lineAt(map, 0, 90) && lineAt(map, 359, 90)) << "a line far beyond both edges crosses the globe";
    // Longitude 180 and latitude 90 would give column 360 and row 180, one past the grid; the test
    // expects them in the last column and the last row.
    EXPECT_TRUE(lineAt(map, 359, 179)) << "longitude 180 and latitude 90 are the last cells";
    EXPECT_FALSE(lineAt(map, 359, 100)) << "a point off the globe draws nothing";
}

TEST(MapRaster, NumbersTooLargeForTheGridDrawNothingOutsideIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double most = std::numeric_limits<double>::max();
    // The same extremes are run at one cell a degree and at the finest grid.
    for (int cellsPerDegree : {1, MapRaster::kCellsPerDegree}) {
        // The polylines pair ordinary points with 1e308, the largest double, infinity and NaN. The
        // test checks that the vertical line at longitude 5.5 is drawn and that the cell at column
        // 0 of the top row stays clear.
        const MapRaster map({polyline({{0.5, 0.5}, {1e308, 0.5}}), polyline({{1e308, 0}, {0, 0}}),
                             polyline({{-1e308, 1e308}, {1e308, -1e308}}), polyline({{most, -most}, {-most, most}}),
                             polyline({{inf, 0}, {0, -inf}, {nan, 0}, {0, nan}}), polyline({{5.5, 1e5}, {5.5, -1e5}})},
                            cellsPerDegree);
        EXPECT_TRUE(lineAt(map, int(185.5 * cellsPerDegree), 45 * cellsPerDegree)) << "a line across the globe";
        EXPECT_FALSE(lineAt(map, 0, 179 * cellsPerDegree)) << cellsPerDegree;
    }
}

// At twenty cells a degree the grid is 7200 wide and 3600 high, so each expected index is a row
// times 7200 plus a grid column; latitude 0 is row 1800.
TEST(MapOverlay, CellIndicesAtTwentyCellsADegree)
{
    const MapRaster map({}, MapRaster::kCellsPerDegree);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        double latitude, longitude;
        int column;
        std::optional<qint64> index;
    } cases[] = {
        {"strip column 0 lies 13.026 degrees west", 0, 0, 0, 1800 * 7200 + 3339},
        {"strip column 791 lies 13.026 degrees east", 0, 0, 791, 1800 * 7200 + 3860},
        {"latitude above 89.9 is read at 89.9", 95, 0, 0, 3598 * 7200 + 3339},
        {"latitude below -89.9 is read at -89.9", -95, 0, 0, 1 * 7200 + 3339},
        {"longitude past 179.9 is read at 179.9: the highest index", 95, 200, 791, 25912798},
        {"longitude past -179.9 reads column 2", 0, -200, 0, 1800 * 7200 + 2},
        {"latitude not a number", nan, 0, 0, std::nullopt},
        {"longitude not a number", 0, std::numeric_limits<double>::infinity(), 0, std::nullopt},
    };
    // Each case gives a latitude, a longitude and a strip column. For the first, strip column 0
    // reads 13.026 degrees west of longitude 0, so the grid column is (180 - 13.026) x 20 =
    // 3339.48, kept as 3339, and the index is 1800 x 7200 + 3339. A latitude or longitude that is
    // no number gives no index.
    for (const auto &c : cases)
        EXPECT_EQ(overlayCellIndex(map, c.latitude, c.longitude, c.column), c.index) << c.name;
    // latitudeBoundsCheck clamps to -89.9 .. 89.9 and passes values inside that range through
    // unchanged.
    EXPECT_EQ(latitudeBoundsCheck(90.0), 89.9);
    EXPECT_EQ(latitudeBoundsCheck(-1e300), -89.9);
    EXPECT_EQ(latitudeBoundsCheck(42.0), 42.0);
}

TEST(MapOverlay, PaintsBothChannelStripsTwoRowsPerRecord)
{
    // A meridian at longitude 10.5: grid column 190 at one cell a degree.
    const MapRaster map({polyline({{10.5, -89.5}, {10.5, 89.5}})}, 1);
    QImage picture(1810, 9, QImage::Format_RGB32);
    picture.fill(kBackground);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Four records fill picture rows 0 to 7, two each. The first, at longitude 10, shows the
    // meridian; the second, at longitude 100, is too far from it; the third has a NaN latitude;
    // the fourth lies 0.9 degrees further east.
    paintMapOverlay(picture, map, {at(0, 10), at(0, 100), at(nan, 10), at(-20, 10.9)});

    // Strip columns 396 to 425 read longitudes 10.016 to 10.972, grid column 190.
    const std::vector<std::pair<int, int>> centred{{74 + 396, 74 + 425}, {978 + 396, 978 + 425}};
    // The expected runs are strip columns offset by 74 in channel A and by 978 in channel B, the
    // same 30 columns in each.
    EXPECT_EQ(redRuns(picture, 0), centred);
    EXPECT_EQ(redRuns(picture, 1), centred) << "rows 0 and 1 both belong to record 0";
    EXPECT_TRUE(redRuns(picture, 2).empty()) << "the meridian is outside record 1's strip";
    EXPECT_TRUE(redRuns(picture, 3).empty());
    EXPECT_TRUE(redRuns(picture, 4).empty()) << "a position that is no number paints nothing";
    // 0.9 degrees further east the meridian comes 27 strip columns earlier.
    const std::vector<std::pair<int, int>> shifted{{74 + 369, 74 + 398}, {978 + 369, 978 + 398}};
    // 0.9 degrees east moves the meridian 27 strip columns earlier, 396 - 27 = 369, which is 30
    // strip columns a degree.
    EXPECT_EQ(redRuns(picture, 6), shifted);
    EXPECT_EQ(redRuns(picture, 7), shifted);
    // Row 8 lies past the eight rows of the four records and keeps the fill.
    EXPECT_EQ(picture.pixel(0, 8), kBackground) << "rows past the records stay as they were";
}

TEST(MapOverlay, StaysInsideSmallPictures)
{
    const MapRaster map({polyline({{10.5, -89.5}, {10.5, 89.5}})}, 1);
    QImage narrow(500, 1, QImage::Format_RGB32);
    narrow.fill(kBackground);
    paintMapOverlay(narrow, map, {at(0, 10), at(0, 10)});
    // At 500 columns, channel A's run 74 + 396 = 470 is cut at column 499, and channel B's strip
    // lies wholly outside. With only one row, just the first record's first row is painted.
    EXPECT_EQ(redRuns(narrow, 0), (std::vector<std::pair<int, int>>{{470, 499}})) << "channel A only";

    QImage tiny(50, 3, QImage::Format_RGB32);
    tiny.fill(kBackground);
    paintMapOverlay(tiny, map, {at(0, 10)});
    // At 50 columns no strip column lands inside the picture, so nothing is painted.
    EXPECT_EQ(tiny.pixel(49, 0), kBackground);
}

TEST(WorldMap, ReadsAndDrawsTheFileOnceAndKeepsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stateline.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines end in bare carriage returns.
    file.write("START\r10.52 -80\r10.52 80\rEND");
    file.close();

    WorldMap world(path);
    const MapRaster &first = world.raster();
    EXPECT_TRUE(world.problem().isEmpty());
    // WorldMap draws at twenty cells a degree: latitude 0 is row 20 x 90, and longitude 10.52
    // gives column 190.52 x 20 = 3810.4, kept as 20 x 190 + 10.
    EXPECT_TRUE(first.isLineAt(qint64(20 * 90) * first.width() + 20 * 190 + 10));
    ASSERT_TRUE(QFile::remove(path));
    // Once the file is deleted, raster() still returns the same object, so the map is read and
    // drawn only once.
    EXPECT_EQ(&world.raster(), &first) << "a second overlay reuses the first build";

    WorldMap missing(dir.filePath("none.txt"));
    // A missing file gives an empty raster and a non-empty problem rather than a failure.
    EXPECT_FALSE(missing.raster().isLineAt(qint64(20 * 90) * first.width() + 20 * 190 + 10));
    EXPECT_FALSE(missing.problem().isEmpty());
}
