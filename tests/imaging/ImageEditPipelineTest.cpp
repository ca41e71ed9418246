/*
 * Checks the pure picture edit. renderEditedPicture turns each row circularly, adds a per-row
 * slant counted from the first kept row, crops between the top and bottom lines and then turns by
 * quarter turns. editedPictureSize and renderEditedRegion must agree with it, and zoomedDrawing
 * and visiblePart place a picture on a canvas. Test pictures keep each pixel's source column in
 * red and its row in green, so a result pixel tells where it came from.
 */
#include "imaging/ImageEditPipeline.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace rv;

namespace {

// Pixel (x, y) of a test picture: red x, green y, so every pixel names its origin.
QImage numbered(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Red holds x and green holds y, which stays exact only while both are below 256, as in every
    // picture here.
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x, y, 200));
    return picture;
}

// The source columns a result row holds, left to right.
std::vector<int> columnsOf(const QImage &picture, int y)
{
    std::vector<int> columns;
    for (int x = 0; x < picture.width(); ++x)
        columns.push_back(qRed(picture.pixel(x, y)));
    return columns;
}

// Fields follow the order of EditSettings: shift, slant, top line, bottom line, rotation.
EditSettings with(int64_t shift, double slant, int64_t top, int64_t bottom, int rotation = 0)
{
    return {shift, slant, top, bottom, rotation};
}

} // namespace

TEST(ImageEditPipeline, AFreshlyOpenedPictureComesOutUnchanged)
{
    const QImage source = numbered(7, 5);
    const QImage result = renderEditedPicture(source, initialEditSettings(5));
    EXPECT_EQ(result.size(), source.size());
    // Compared after conversion, so only the pixels must match, not the result's format.
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), source);
}

// Result column x holds source column (x - shift) modulo the width. Shift 7 on width 5 is 2, so
// column 0 shows source column 3. INT64_MIN cannot be negated in int64_t, so its case checks the
// reduction at that extreme.
TEST(ImageEditPipeline, ShiftTurnsEveryRowCircularlyModuloTheWidth)
{
    const QImage source = numbered(5, 2);
    const struct {
        int64_t shift;
        std::vector<int> row;
    } cases[] = {
        {1, {4, 0, 1, 2, 3}}, {-1, {1, 2, 3, 4, 0}},  {4, {1, 2, 3, 4, 0}},         {5, {0, 1, 2, 3, 4}},
        {7, {3, 4, 0, 1, 2}}, {-12, {2, 3, 4, 0, 1}}, {INT64_MIN, {3, 4, 0, 1, 2}}, // -2^63 = 2 modulo 5
    };
    for (const auto &c : cases) {
        const QImage result = renderEditedPicture(source, with(c.shift, 0, 0, 2));
        EXPECT_EQ(columnsOf(result, 0), c.row) << c.shift;
        EXPECT_EQ(columnsOf(result, 1), c.row) << c.shift;
    }
}

// Row y moves by the sum of y additions of the slant, truncated toward zero. With 0.1, row 10's
// sum is just under 1 and stays put, while row 11 moves one column. With -0.1, row 11 moves one
// column left.
TEST(ImageEditPipeline, SlantIsARunningSumTruncatedPerRowFromTheFirstKeptRow)
{
    const QImage source = numbered(5, 22);
    const QImage tenth = renderEditedPicture(source, with(0, 0.1, 0, 22));
    for (int y = 0; y <= 10; ++y)
        EXPECT_EQ(columnsOf(tenth, y), (std::vector<int>{0, 1, 2, 3, 4})) << "ten additions of 0.1 stay below 1: " << y;
    EXPECT_EQ(columnsOf(tenth, 11), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(columnsOf(tenth, 20), (std::vector<int>{3, 4, 0, 1, 2}));

    const QImage back = renderEditedPicture(source, with(0, -0.1, 0, 22));
    EXPECT_EQ(columnsOf(back, 10), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(columnsOf(back, 11), (std::vector<int>{1, 2, 3, 4, 0}));

    // Shift and slant add: row 1 with slant 7 and shift 1 turns by 8, which is 3 on width 5.
    const QImage steep = renderEditedPicture(source, with(1, 7.0, 0, 3));
    EXPECT_EQ(columnsOf(steep, 1), (std::vector<int>{2, 3, 4, 0, 1})) << "7 + 1 = 8 = 3 modulo 5";
    EXPECT_EQ(columnsOf(steep, 2), (std::vector<int>{0, 1, 2, 3, 4})) << "14 + 1 = 15 = 0 modulo 5";
}

TEST(ImageEditPipeline, CropKeepsRowsTopToBottomAndTheSlantPivotsOnTheNewTop)
{
    const QImage source = numbered(4, 6);
    // Source rows 2 to 4 are kept, since the bottom line is exclusive. With slant 1.0, kept row 2
    // turns by two columns.
    const QImage cropped = renderEditedPicture(source, with(0, 1.0, 2, 5));
    ASSERT_EQ(cropped.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(qGreen(cropped.pixel(0, y)), 2 + y) << "row " << y << " is source row " << 2 + y;
    EXPECT_EQ(columnsOf(cropped, 0), (std::vector<int>{0, 1, 2, 3})) << "the first kept row is never slanted";
    EXPECT_EQ(columnsOf(cropped, 2), (std::vector<int>{2, 3, 0, 1}));

    EXPECT_EQ(renderEditedPicture(source, with(0, 0, -5, 99)).size(), QSize(4, 6)) << "bounds held within the picture";
}

TEST(ImageEditPipeline, NothingToShowForAnEmptyCropOrNoPicture)
{
    const QImage source = numbered(4, 6);
    // Each pair clamps to an empty or reversed range in a six-row picture; (7,9) becomes (6,6).
    for (const auto &[top, bottom] : {std::pair{3, 3}, {4, 2}, {6, 6}, {0, 0}, {7, 9}})
        EXPECT_TRUE(renderEditedPicture(source, with(0, 0, top, bottom)).isNull()) << top << " " << bottom;
    EXPECT_TRUE(renderEditedPicture(QImage(), with(0, 0, 0, 0)).isNull());
}

TEST(ImageEditPipeline, RotationTurnsClockwiseByQuarterTurnsAfterTheShift)
{
    const QImage source = numbered(3, 2); // corners: (0,0) (2,0) (0,1) (2,1)
    const auto origin = [](const QImage &picture, int x, int y) {
        const QRgb p = picture.pixel(x, y);
        return std::pair{qRed(p), qGreen(p)};
    };
    // Rotation 1 swaps width and height. The source's top-left pixel lands top right, and source
    // (0,1) lands top left.
    const QImage quarter = renderEditedPicture(source, with(0, 0, 0, 2, 1));
    ASSERT_EQ(quarter.size(), QSize(2, 3)) << "width and height swap";
    EXPECT_EQ(origin(quarter, 1, 0), (std::pair{0, 0})) << "the top-left corner goes to the top right";
    EXPECT_EQ(origin(quarter, 0, 0), (std::pair{0, 1}));

    const QImage half = renderEditedPicture(source, with(1, 0, 0, 2, 2));
    ASSERT_EQ(half.size(), QSize(3, 2));
    // After a half turn, the top-left shows the bottom-right of the shifted picture, where column
    // 2 holds source column 1.
    EXPECT_EQ(origin(half, 0, 0), (std::pair{1, 1})) << "shifted first: column 2 holds source column 1";

    const QImage threeQuarters = renderEditedPicture(source, with(0, 0, 0, 2, 3));
    ASSERT_EQ(threeQuarters.size(), QSize(2, 3));
    EXPECT_EQ(origin(threeQuarters, 0, 2), (std::pair{0, 0})) << "the top-left corner goes to the bottom left";
}

TEST(ImageEditPipeline, ColoursTravelWholeAndTransparencyIsDropped)
{
    QImage source = numbered(3, 2, QImage::Format_ARGB32);
    source.setPixel(1, 1, qRgba(10, 20, 30, 255));
    source.setPixel(2, 0, qRgba(0, 0, 0, 0));
    // Shift 1 carries pixel (1,1) to (2,1) with its colour, and carries the transparent pixel at
    // (2,0) to (0,0), now opaque.
    const QImage result = renderEditedPicture(source, with(1, 0, 0, 2));
    EXPECT_EQ(result.pixel(2, 1), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 255) << "the transparent pixel comes out opaque";
}

TEST(ImageEditPipeline, ZoomedDrawingTruncatesTheSizeAndKeepsTheSourceRectangleWhole)
{
    // The target size is the picture size times the zoom, truncated: 1810 × 1.25 = 2262.5 gives
    // 2262. The source rectangle starts at the scroll position and keeps the full picture size.
    const ZoomedDrawing drawing = zoomedDrawing({1810, 1000}, 1.25, {100, 40});
    EXPECT_EQ(drawing.target, QRect(0, 0, 2262, 1250));
    EXPECT_EQ(drawing.source, QRect(100, 40, 1810, 1000));
    EXPECT_EQ(zoomedDrawing({3, 3}, 0.5, {0, 0}).target, QRect(0, 0, 1, 1));
}

// Building a part of the edited picture gives the pixels of the whole one
// there, and leaves the rest of the target alone, whatever the corrections.
TEST(ImageEditPipeline, APartIsBuiltAsTheWholePictureHasIt)
{
    // Odd sizes, with settings that include INT64_MIN shift, a 1e300 slant and every rotation. The
    // regions reach past the edges and are compared after clipping to the picture.
    const QImage source = numbered(37, 29);
    const EditSettings cases[] = {
        initialEditSettings(29), with(5, 0.37, 3, 27),    with(-40, -1.7, 0, 29, 1),
        with(11, 2.5, 4, 20, 2), with(0, 0.05, 1, 28, 3), with(INT64_MIN, 1e300, 0, 29, 1),
    };
    for (const EditSettings &settings : cases) {
        const QImage whole = renderEditedPicture(source, settings);
        ASSERT_EQ(whole.size(), editedPictureSize(source, settings));
        const QRect all = whole.rect();
        for (const QRect &region : {all, QRect(0, 0, 1, 1), QRect(3, 2, 9, 5), QRect(all.right() - 4, 7, 10, 40),
                                    QRect(-3, -3, 6, 8), QRect(all.right(), all.bottom(), 1, 1)}) {
            QImage target(whole.size(), QImage::Format_RGB32);
            // A marker colour exposes any pixel written outside the region.
            target.fill(qRgb(1, 2, 3));
            renderEditedRegion(source, settings, region, target);
            const QRect built = region & all;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    ASSERT_EQ(target.pixel(x, y), built.contains(x, y) ? whole.pixel(x, y) : qRgb(1, 2, 3))
                        << "rotation " << settings.rotation << ", pixel " << x << "," << y;
        }
    }
    EXPECT_TRUE(editedPictureSize(source, with(0, 0, 5, 5)).isEmpty());
    // Rows 2 to 9 of 29 give a 37 by 7 crop, which rotation 3 turns into 7 by 37.
    EXPECT_EQ(editedPictureSize(source, with(0, 0, 2, 9, 3)), QSize(7, 37));
}

TEST(ImageEditPipeline, TheVisiblePartCoversTheCanvasAndNoMore)
{
    const QSize picture(1810, 4000);
    // The part starts one pixel before the scroll position and ends one past the canvas on each
    // axis, clipped to the picture. At zoom 1 with scroll (100, 3990), it spans 666 + 2 columns
    // from 99, and 11 rows from 3989 to the last row, 3999.
    EXPECT_EQ(visiblePart(zoomedDrawing(picture, 1.0, {0, 0}), {666, 444}), QRect(0, 0, 667, 445));
    EXPECT_EQ(visiblePart(zoomedDrawing(picture, 1.0, {100, 3990}), {666, 444}), QRect(99, 3989, 668, 11));
    // At zoom 2 the canvas covers 333 by 222 picture pixels; one more on each side gives 335 by
    // 224 from (9, 19).
    EXPECT_EQ(visiblePart(zoomedDrawing(picture, 2.0, {10, 20}), {666, 444}), QRect(9, 19, 335, 224));
    EXPECT_EQ(visiblePart(zoomedDrawing(picture, 0.25, {0, 0}), {666, 444}), QRect(0, 0, 1810, 1777));
    EXPECT_TRUE(visiblePart(zoomedDrawing(picture, 1.0, {0, 0}), {0, 0}).isEmpty());
    // At zoom 0.0001 the drawn size of 1810 by 4000 truncates to 0 by 0.
    EXPECT_TRUE(visiblePart(zoomedDrawing(picture, 0.0001, {0, 0}), {666, 444}).isEmpty());
}
