// The satellite image viewer as the user sees it: pictures saved by the
// receive side's trailer writer, checked by pixel in the grabbed canvas.
#include "imaging/SatelliteViewerWindow.h"

#include "AnsweringDialogs.h"
#include "Controls.h"
#include "ImagingFixtures.h"
#include "base/Canvas.h"
#include "imaging/MapRaster.h"
#include "reception/PositionTrailer.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace rv;

namespace {

// Channel A's columns are dark, channel B's light, and each row has its own green.
QRgb sourcePixel(int x, int y)
{
    // Red tells the channels apart at kSatelliteChannelWidth, green is the row mod 256 and blue
    // the column mod 200, so a grabbed pixel shows which picture pixel it came from within those
    // periods.
    return qRgb(x < kSatelliteChannelWidth ? 20 : 220, y % 256, x % 200);
}

QImage satellitePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, sourcePixel(x, y));
    return picture;
}

// A pass over longitude 10, going south.
std::vector<SatellitePosition> pass(int count)
{
    std::vector<SatellitePosition> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back({1500 + i, 40.0, 60.0 - 0.05 * i, 10.0, 830, uint64_t(1700000000 + i)});
    return positions;
}

// The viewer's canvas as shown.
QImage shown(SatelliteViewerWindow &viewer)
{
    // grab renders the canvas as currently shown, including the map lines and the scroll position.
    return control<rv::Canvas>(viewer, "imageCanvas")->grab().toImage();
}

class SatelliteViewerWindowTest : public ::testing::Test {
protected:
    // Its meridian shows in picture columns 485 (channel A) and 1389 (B).
    SatelliteViewerWindowTest() : map(writeMeridianMap(dir)) { }

    // A picture saved as the receive window saves it in satellite mode.
    QString saved(const QString &name, QSize size, int records)
    {
        const QString path = dir.filePath(name);
        // Always saved as PNG, so pixels are kept exactly; the trailer is then appended and must
        // succeed.
        EXPECT_TRUE(satellitePicture(size.width(), size.height()).save(path, "png"));
        EXPECT_TRUE(appendPositionTrailer(path, 1700000000.0, pass(records)).appended);
        return path;
    }

    // A viewer with a canvas 200 pixels high.
    SatelliteViewerWindow &viewer(const QString &path)
    {
        auto *window = made.add(new SatelliteViewerWindow(map));
        // The design width with a height of 240 leaves the 200-row canvas the tests rely on.
        window->resize(SatelliteViewerWindow::kDesignSize.width(), 240);
        window->openImageFile(path);
        return *window;
    }

    QTemporaryDir dir;
    WorldMap map;
    AnsweringDialogs dialogs;
    MadeWindows made;
};

} // namespace

TEST_F(SatelliteViewerWindowTest, ShowsTheChosenChannelOneToOneWithOrWithoutTheMap)
{
    SatelliteViewerWindow &window = viewer(saved("pass.png", {1810, 300}, 150));
    ASSERT_TRUE(window.image());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // One channel wide, 905 columns, showing picture pixels one to one from the top left.
    EXPECT_EQ(control<rv::Canvas>(window, "imageCanvas")->size(), QSize(905, 200));

    QImage canvas = shown(window);
    EXPECT_EQ(canvas.pixel(0, 0), sourcePixel(0, 0));
    EXPECT_EQ(canvas.pixel(904, 199), sourcePixel(904, 199));
    EXPECT_EQ(canvas.pixel(485, 10), sourcePixel(485, 10)) << "no map lines until Map is ticked";

    control<QCheckBox>(window, "mapBox")->setChecked(true);
    canvas = shown(window);
    // Ticking Map turns column 485 red, while column 483 keeps its source pixel.
    EXPECT_EQ(canvas.pixel(485, 10), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(483, 10), sourcePixel(483, 10));

    control<QComboBox>(window, "channelPopup")->setCurrentIndex(1);
    canvas = shown(window);
    // Index 1 is channel B: canvas x shows picture column x + 905, so the meridian at 1389 appears
    // at 484.
    EXPECT_EQ(canvas.pixel(0, 5), sourcePixel(905, 5)) << "channel B starts at picture column 905";
    EXPECT_EQ(canvas.pixel(904, 5), sourcePixel(1809, 5));
    EXPECT_EQ(canvas.pixel(1389 - 905, 5), qRgb(255, 0, 0)) << "the map stays ticked";

    control<QCheckBox>(window, "mapBox")->setChecked(false);
    // Unticking Map removes the lines but keeps channel B.
    EXPECT_EQ(shown(window).pixel(1389 - 905, 5), sourcePixel(1389, 5)) << "the channel stays B";
}

TEST_F(SatelliteViewerWindowTest, AScreenReaderHearsTheChannelPopupByWhatItChooses)
{
    SatelliteViewerWindow &window = viewer(saved("pass.png", {1810, 300}, 150));
    auto *popup = control<QComboBox>(window, "channelPopup");
    popup->setCurrentIndex(1);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(spoken, nullptr);
    // The accessible name is the label "Channel", and the value is the chosen item's text.
    EXPECT_EQ(spoken->text(QAccessible::Name), "Channel");
    EXPECT_EQ(spoken->text(QAccessible::Value), "B");
}

TEST_F(SatelliteViewerWindowTest, ScrollsTheRowsOfTwoPerRecordToTheLastOne)
{
    // The stored picture is taller than the 2 x 150 rows the records give.
    SatelliteViewerWindow &window = viewer(saved("pass.b.PNG", {1810, 340}, 150));
    ASSERT_TRUE(window.image());
    QScrollBar *bar = control<QScrollBar>(window, "imageScrollBar");
    // 340 stored rows but 150 records give 300 shown rows, so a 200-row canvas gives a maximum of
    // 100.
    EXPECT_EQ(bar->maximum(), 300 - 200);

    bar->setValue(bar->maximum());
    const QImage canvas = shown(window);
    // At the maximum, canvas row 0 shows picture row 100 and canvas row 199 shows row 299.
    EXPECT_EQ(canvas.pixel(30, 0), sourcePixel(30, 100));
    EXPECT_EQ(canvas.pixel(30, 199), sourcePixel(30, 299)) << "the last shown row is the last record's";

    window.resize(window.width(), 240 + 60);
    // 60 more pixels give a 260-row canvas and a maximum of 300 - 260 = 40; at a height of 600 the
    // whole picture fits and the maximum is 0.
    EXPECT_EQ(bar->maximum(), 40) << "a taller window lowers the maximum";
    window.resize(window.width(), 600);
    EXPECT_EQ(bar->maximum(), 0);

    // Five header rows come before one row per record.
    ASSERT_EQ(control<QListWidget>(window, "detailsList")->count(), 5 + 150);
    EXPECT_EQ(control<QListWidget>(window, "detailsList")->item(1)->text(), "1700000000");
    EXPECT_EQ(control<QListWidget>(window, "detailsList")->item(2)->text(), "150");
    EXPECT_EQ(control<QListWidget>(window, "detailsList")->item(3)->text(), "1810 340");
    EXPECT_EQ(control<QListWidget>(window, "detailsList")->item(4)->text(), "1810 300");
    EXPECT_EQ(control<QListWidget>(window, "detailsList")->item(5)->text(),
              "1500  40.000  60.000  10.000  830  1700000000");
}

TEST_F(SatelliteViewerWindowTest, APictureWithoutPositionsIsShownAndSaysSo)
{
    // With no records, the whole 120-row picture shows, exactly one message warns, and ticking Map
    // draws nothing.
    SatelliteViewerWindow &window = viewer(saved("quiet.png", {1810, 120}, 0));
    ASSERT_TRUE(window.image());
    EXPECT_EQ(window.windowTitle(), "quiet.png");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("no satellite positions")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(shown(window).pixel(30, 119), sourcePixel(30, 119)) << "the whole stored picture shows";
    control<QCheckBox>(window, "mapBox")->setChecked(true);
    EXPECT_EQ(shown(window).pixel(485, 10), sourcePixel(485, 10)) << "no map lines";
}

TEST_F(SatelliteViewerWindowTest, RefusedFilesShowWhyAndLeaveTheViewerEmpty)
{
    const QString narrow = saved("narrow.png", {1809, 20}, 10);
    const QString plain = dir.filePath("plain.png");
    ASSERT_TRUE(satellitePicture(1810, 20).save(plain, "png"));
    const QString truncated = saved("truncated.png", {1810, 20}, 10);
    QFile file(truncated);
    // Dropping the last byte breaks the trailer.
    ASSERT_TRUE(file.resize(file.size() - 1));

    const struct {
        QString path;
        int listRows;
        const char *messageStart;
    } cases[] = {
        {narrow, 3, "The image is not the correct width"},
        {plain, 0, "The file has no valid satellite position trailer"},
        {truncated, 0, "The file has no valid satellite position trailer"},
        {dir.filePath("missing.png"), 0, "The file cannot be read"},
    };
    // Each refusal shows one message, leaves no image and keeps the window open and named by the
    // file. Only the narrow file, whose trailer was read, lists three rows.
    for (const auto &c : cases) {
        dialogs.messages.clear();
        SatelliteViewerWindow &window = viewer(c.path);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(dialogs.messages[0].startsWith(c.messageStart)) << dialogs.messages[0].toStdString();
        EXPECT_FALSE(window.image());
        EXPECT_TRUE(window.isVisible()) << "the viewer stays open";
        EXPECT_EQ(window.windowTitle(), QFileInfo(c.path).fileName()) << "named by the file the message is about";
        EXPECT_EQ(control<QListWidget>(window, "detailsList")->count(), c.listRows);

        const QImage before = shown(window);
        control<QCheckBox>(window, "mapBox")->setChecked(true);
        control<QComboBox>(window, "channelPopup")->setCurrentIndex(1);
        // With nothing loaded, changing the map box or the channel leaves the canvas unchanged.
        EXPECT_EQ(shown(window), before) << "nothing to show";
    }
}

// A picture whose JPEG data was cut off is shown with the rows it has, and
// the user learns which file ends where, instead of a grey rest without a word.
TEST_F(SatelliteViewerWindowTest, ACutOffPictureIsShownAndSaysWhereItEnds)
{
    const QString path = dir.filePath("cut.jpg");
    ASSERT_TRUE(satellitePicture(1810, 200).save(path, "jpeg", 95));
    {
        QFile file(path);
        // Halving the JPEG before the trailer is appended keeps a valid trailer behind cut picture
        // data.
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    ASSERT_TRUE(appendPositionTrailer(path, 1700000000.0, pass(100)).appended);

    SatelliteViewerWindow &window = viewer(path);
    ASSERT_TRUE(window.image());
    // The shown size still follows the 100 records' 200 rows; the message names the row where the
    // data ends and says the rest shows grey.
    EXPECT_EQ(window.image()->plain.size(), QSize(1810, 200));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("The picture \"" + path + "\" is cut off at row "))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].endsWith(" of 200: the rows below are missing and show grey."));
}
