// The image editor as the user drives it: real key and wheel events, the
// canvas checked by pixel, the clipboard and saving through the dialog layer.
#include "imaging/ImageEditorWindow.h"

#include "AnsweringDialogs.h"
#include "Controls.h"
#include "FileSizeLimit.h"
#include "ImagingFixtures.h"
#include "WindowCommands.h"
#include "base/Canvas.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace rv;

namespace {

// Small enough to fit in the canvas at zoom 1. In 8 by 6, x * 30 and y * 40 both stay below 256,
// so every pixel has its own colour.
constexpr QSize kPictureSize{8, 6};

QRgb sourcePixel(int x, int y)
{
    return qRgb(x * 30, y * 40, 200);
}

QImage numbered(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, sourcePixel(x, y));
    return picture;
}

// Returns an empty array when the file cannot be opened, so the comparison still runs.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture part of the editor's canvas as shown.
QImage shown(ImageEditorWindow &editor, QSize size = kPictureSize)
{
    return control<rv::Canvas>(editor, "imageCanvas")
        ->grab()
        .toImage()
        .copy(QRect(QPoint(0, 0), size))
        .convertToFormat(QImage::Format_RGB32);
}

QStringList labels(ImageEditorWindow &editor)
{
    return {control<QLabel>(editor, "shiftLabel")->text(), control<QLabel>(editor, "slantLabel")->text(),
            control<QLabel>(editor, "topLineLabel")->text(), control<QLabel>(editor, "bottomLineLabel")->text()};
}

// An angle delta of 120 on an axis is one wheel notch. The pixel delta is left zero, and the event
// is sent at once, so the bars have moved when the call returns.
void turnWheel(QWidget *target, QPoint angle)
{
    QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// Members are destroyed in reverse order, so the made windows go before the dialog layer, the
// temporary folder and the settings.
class ImageEditorWindowTest : public ::testing::Test {
protected:
    QString picture(const QString &name, const char *format, QSize size = kPictureSize)
    {
        const QString path = dir.filePath(name);
        // Saved at quality 100; the JPEG cases still compare against the decoded file rather than
        // numbered().
        EXPECT_TRUE(numbered(size).save(path, format, 100));
        return path;
    }

    ImageEditorWindow &editor(const QString &path)
    {
        // Registered before init, so the window is deleted at the end; one that deletes itself
        // first leaves a null QPointer in made.
        auto *window = made.add(new ImageEditorWindow(receive));
        EXPECT_TRUE(window->init(path)) << dialogs.messages.join(", ").toStdString();
        return *window;
    }

    ReceiveSettings receive;
    QTemporaryDir dir;
    AnsweringDialogs dialogs;
    MadeWindows made;
};

} // namespace

TEST_F(ImageEditorWindowTest, OpensThePictureAsItIs)
{
    ImageEditorWindow &window = editor(picture("fax.PNG", "png"));
    EXPECT_EQ(window.windowTitle(), "fax.PNG");
    EXPECT_EQ(labels(window), QStringList({"Horz: 0", "Slant: 0", "Top: 0", "Bottom: 6"}));
    // Each scroll maximum equals the picture's width or height in picture pixels, 8 and 6.
    EXPECT_EQ(control<QScrollBar>(window, "horizontalScrollBar")->maximum(), 8);
    EXPECT_EQ(control<QScrollBar>(window, "verticalScrollBar")->maximum(), 6);
    EXPECT_EQ(shown(window), numbered(kPictureSize));
    EXPECT_EQ(window.centralWidget()->size(), ImageEditorWindow::kDesignSize);
    EXPECT_EQ(control<rv::Canvas>(window, "imageCanvas")->geometry(), QRect(0, 46, 666, 444));
    EXPECT_EQ(control<QComboBox>(window, "rotationPopup")->toolTip(), "Rotate image");
}

TEST_F(ImageEditorWindowTest, AScreenReaderHearsTheRotationPopupByWhatItChooses)
{
    ImageEditorWindow &window = editor(picture("fax.png", "png"));
    auto *popup = control<QComboBox>(window, "rotationPopup");
    popup->setCurrentIndex(2);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(spoken, nullptr);
    // The spoken name differs from the tooltip, and the spoken value follows the chosen item.
    EXPECT_EQ(spoken->text(QAccessible::Name), "Rotation");
    EXPECT_EQ(spoken->text(QAccessible::Value), popup->itemText(2));
}

// Each case opens a fresh window, so every key acts on the unedited 8 by 6 picture. Shift+Left
// gives -10, which is 6 modulo 8, so canvas column 0 shows source column 2. Shift+Control+Right
// gives 100, which is 4 modulo 8. Control alone steps by one. '}' takes the top line to the height
// and '<' the bottom line to 0, leaving no rows, so the probed pixel shows background.
TEST_F(ImageEditorWindowTest, EditingKeysChangeThePictureShown)
{
    const QImage source = numbered(kPictureSize);
    constexpr QPoint kNothing{-1, -1};
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *label; // the label that changes
        QPoint at;         // a pixel of the canvas
        QPoint from;       // the source pixel it shows now, or kNothing
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, "Horz: 1", {0, 2}, {7, 2}},
        {Qt::Key_Left, Qt::NoModifier, "Horz: -1", {7, 2}, {0, 2}},
        {Qt::Key_Left, Qt::ShiftModifier, "Horz: -10", {0, 0}, {2, 0}},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, "Horz: 100", {0, 0}, {4, 0}},
        {Qt::Key_Right, Qt::ControlModifier, "Horz: 1", {0, 0}, {7, 0}},
        {Qt::Key_BracketRight, Qt::NoModifier, "Top: 1", {3, 0}, {3, 1}},
        {Qt::Key_BraceRight, Qt::NoModifier, "Top: 6", {3, 0}, kNothing},
        {Qt::Key_Comma, Qt::NoModifier, "Bottom: 5", {3, 5}, kNothing},
        {Qt::Key_Less, Qt::NoModifier, "Bottom: 0", {3, 0}, kNothing},
    };
    for (const auto &c : cases) {
        ImageEditorWindow &window = editor(picture("fax.png", "png"));
        ASSERT_EQ(shown(window), source);
        QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), c.key, c.modifiers);
        EXPECT_TRUE(labels(window).contains(c.label)) << c.label << ": " << labels(window).join(", ").toStdString();
        const QImage canvas = control<rv::Canvas>(window, "imageCanvas")->grab().toImage();
        // A point far outside the 8 by 6 picture, read as the canvas background.
        const QRgb background = canvas.pixel(100, 100);
        EXPECT_EQ(canvas.pixel(c.at), c.from == kNothing ? background : source.pixel(c.from)) << c.label;
    }
}

TEST_F(ImageEditorWindowTest, SlantAddsUpRowByRowAndOtherKeysChangeNothing)
{
    // Thirty rows, so the slant reaches two whole columns by row 20.
    ImageEditorWindow &window = editor(picture("fax.png", "png", {8, 30}));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Down);
    EXPECT_EQ(control<QLabel>(window, "slantLabel")->text(), "Slant: 0.003");

    // Three Up steps bring the slant back to 0 before one Shift+Control step of 0.1.
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Up);
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Up);
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Up);
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(control<QLabel>(window, "slantLabel")->text(), "Slant: 0.1");
    const QImage source = numbered({8, 30});
    QImage canvas = shown(window, {8, 30});
    EXPECT_EQ(canvas.pixel(0, 10), source.pixel(0, 10)) << "ten steps of 0.1 stay below one pixel";
    // Row 11 is turned by one column, so canvas column 1 shows source column 0; row 20 is turned
    // by two.
    EXPECT_EQ(canvas.pixel(1, 11), source.pixel(0, 11));
    EXPECT_EQ(canvas.pixel(2, 20), source.pixel(0, 20));

    const QStringList before = labels(window);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space})
        QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), key);
    EXPECT_EQ(labels(window), before);
    // Unbound keys leave both the labels and the picture as they were.
    EXPECT_EQ(shown(window, {8, 30}), canvas);
}

TEST_F(ImageEditorWindowTest, RotationZoomAndScrollingPlaceThePicture)
{
    ImageEditorWindow &window = editor(picture("fax.png", "png"));
    const QImage source = numbered(kPictureSize);

    // Index 1 is a quarter turn clockwise. The 8 by 6 picture shows as 6 by 8, with source (0,0)
    // at top right and source (7,5) at bottom left.
    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(1);
    QImage canvas = shown(window, {6, 8});
    EXPECT_EQ(canvas.pixel(5, 0), source.pixel(0, 0)) << "a quarter turn clockwise";
    EXPECT_EQ(canvas.pixel(0, 7), source.pixel(7, 5));

    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(0);
    // The zoom is read from the shared receive settings, and scroll values count picture pixels.
    // Scroll (2,1) puts source (2,1) at the corner, and canvas (11,9) shows source (2 + 5, 1 + 4).
    receive.zoomFactor = 2.0;
    control<QScrollBar>(window, "horizontalScrollBar")->setValue(2);
    control<QScrollBar>(window, "verticalScrollBar")->setValue(1);
    canvas = shown(window, {12, 10});
    EXPECT_EQ(canvas.pixel(0, 0), source.pixel(2, 1)) << "the scroll position comes to the corner";
    EXPECT_EQ(canvas.pixel(1, 1), source.pixel(2, 1)) << "each pixel drawn twice as large";
    EXPECT_EQ(canvas.pixel(2, 0), source.pixel(3, 1));
    EXPECT_EQ(canvas.pixel(11, 9), source.pixel(7, 5));
}

// A picture larger than the canvas: what the canvas shows after keys,
// scrolling, a turn and a zoom is always the edited picture there, though
// only the part in view is built at each key.
TEST_F(ImageEditorWindowTest, WhatTheCanvasShowsIsTheEditedPictureWhereverItLooks)
{
    // Larger than the canvas both ways, so parts of it lie out of view.
    const QSize large(900, 1400);
    ImageEditorWindow &window = editor(picture("large.png", "png", large));
    const QSize canvasSize = control<rv::Canvas>(window, "imageCanvas")->size();
    // The canvas against the whole edited picture drawn as the editor draws it.
    const auto expectShown = [&](const char *step) {
        // The window's whole edited picture, drawn through the same zoomedDrawing, gives the
        // expected canvas.
        const QImage whole = window.displayPicture();
        const QPoint scroll(control<QScrollBar>(window, "horizontalScrollBar")->value(),
                            control<QScrollBar>(window, "verticalScrollBar")->value());
        const ZoomedDrawing drawing = zoomedDrawing(whole.size(), receive.zoomFactor, scroll);
        QImage expected(canvasSize, QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            painter.drawImage(drawing.target, whole, drawing.source);
        }
        const QImage canvas =
            control<rv::Canvas>(window, "imageCanvas")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Where the picture lies on the canvas.
        const QRect drawn = QRect(0, 0, int((whole.width() - scroll.x()) * receive.zoomFactor) - 1,
                                  int((whole.height() - scroll.y()) * receive.zoomFactor) - 1) &
            expected.rect();
        // At least 1000 compared pixels, so a view with little or no picture in it cannot pass.
        ASSERT_GT(drawn.width() * drawn.height(), 1000) << step;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                ASSERT_EQ(canvas.pixel(x, y), expected.pixel(x, y)) << step << " at " << x << "," << y;
    };
    expectShown("opened");
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Right, Qt::ShiftModifier);
    expectShown("slanted and shifted");
    // Moves the view far from the top-left corner before the crop key.
    control<QScrollBar>(window, "verticalScrollBar")->setValue(1000);
    control<QScrollBar>(window, "horizontalScrollBar")->setValue(500);
    expectShown("scrolled");
    // ']' crops one top row, so the slant is counted from a new first row.
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_BracketRight);
    expectShown("cropped, scrolled");
    // Rotation 3 turns the cropped 900 by 1399 picture into 1399 by 900; the scroll values are set
    // after the turn.
    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(3);
    control<QScrollBar>(window, "verticalScrollBar")->setValue(200);
    control<QScrollBar>(window, "horizontalScrollBar")->setValue(300);
    expectShown("turned");
    // Only the zoom changes here; then the canvas is asked to repaint.
    receive.zoomFactor = 0.5;
    control<rv::Canvas>(window, "imageCanvas")->update();
    expectShown("zoomed out");
}

TEST_F(ImageEditorWindowTest, TheWheelMovesTheVerticalBarOnly)
{
    ImageEditorWindow &window = editor(picture("tall.png", "png", {8, 400}));
    QScrollBar *vertical = control<QScrollBar>(window, "verticalScrollBar");
    const int notch = QApplication::wheelScrollLines();

    // One notch towards the user moves the vertical bar down by the system's wheel scroll lines.
    turnWheel(control<rv::Canvas>(window, "imageCanvas"), {0, -120}); // one notch towards the user
    EXPECT_EQ(vertical->value(), notch);
    turnWheel(vertical, {0, -120});
    EXPECT_EQ(vertical->value(), 2 * notch) << "over the bar alike";
    // A sideways turn changes neither bar.
    turnWheel(control<rv::Canvas>(window, "imageCanvas"), {-120, 0});
    EXPECT_EQ(vertical->value(), 2 * notch);
    EXPECT_EQ(control<QScrollBar>(window, "horizontalScrollBar")->value(), 0) << "sideways movement moves nothing";

    // Inverted, the same turn moves up one notch. Five more notches would go below 0 and are held
    // at 0.
    receive.invertScrollWheel = true;
    turnWheel(control<rv::Canvas>(window, "imageCanvas"), {0, -120});
    EXPECT_EQ(vertical->value(), notch) << "the setting turns the direction round";
    for (int i = 0; i < 5; ++i)
        turnWheel(vertical, {0, -120});
    EXPECT_EQ(vertical->value(), 0) << "kept within the bar's range";
}

TEST_F(ImageEditorWindowTest, CopyPutsTheEditedPictureOnTheClipboard)
{
    ImageEditorWindow &window = editor(picture("fax.jpg", "jpeg"));
    // JPEG alters pixels, so expectations come from the decoded file rather than numbered().
    const QImage loaded = QImage(dir.filePath("fax.jpg")).convertToFormat(QImage::Format_RGB32);
    receive.zoomFactor = 2.0;
    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(3);
    // ']' crops the top row, leaving 8 by 5. Rotation 3 turns it counter-clockwise to 5 by 8.
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_BracketRight);

    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(chooseCommand(window, "EditCopyImage"));
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(5, 8)) << "cropped and turned, at the source's resolution";
    // Counter-clockwise, source column 0 goes to the bottom row, so the first kept row, source row
    // 1, starts at (0, 7). The zoom of 2 does not scale the copy.
    EXPECT_EQ(copied.pixel(0, 7), loaded.pixel(0, 1)) << "the first kept row, turned counter-clockwise";

    // Five more ']' put the top line at 6, the height. The crop is then empty, the clipboard stays
    // empty and one message is shown.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_BracketRight);
    QGuiApplication::clipboard()->clear();
    chooseCommand(window, "EditCopyImage");
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(dialogs.messages, QStringList{ImageEditDocument::emptyCropMessage()});
}

TEST_F(ImageEditorWindowTest, SaveWritesWhereTheDialogSaysAndKeepsTheOldFileOnFailure)
{
    const QString source = picture("fax.png", "png", {300, 200});
    ImageEditorWindow &window = editor(source);
    // '<' raises the bottom line by twenty, so the saved picture is 300 by 180.
    QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_Less);

    const QString target = dir.filePath("edited.jpg");
    dialogs.saveAnswers = {target};
    EXPECT_TRUE(chooseCommand(window, "FileSaveEditedImage"));
    // The dialog is offered the source path itself.
    EXPECT_EQ(dialogs.proposedNames, QStringList{source}) << "the source's name in its folder";
    EXPECT_EQ(QImageReader::imageFormat(target), "jpeg") << "the name says the format";
    EXPECT_EQ(QImage(target).size(), QSize(300, 180));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const QByteArray original = contents(source);
    dialogs.saveAnswers = {source};
    {
        // The limit lasts only for this block. Saving over the source fails under it, and the file
        // keeps its old bytes.
        const FileSizeLimit diskAlmostFull(100);
        chooseCommand(window, "FileSaveEditedImage");
    }
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("The edited image was not saved")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(contents(source), original);

    dialogs.messages.clear();
    // With no answers queued, the save dialog is cancelled. It is still asked, making a third
    // proposal.
    dialogs.saveAnswers.clear();
    chooseCommand(window, "FileSaveEditedImage");
    EXPECT_EQ(dialogs.proposedNames.size(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "a cancelled dialog writes and says nothing";

    // Ten '}' steps of twenty take the top line to the height, 200, leaving nothing to save.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(control<rv::Canvas>(window, "imageCanvas"), Qt::Key_BraceRight);
    chooseCommand(window, "FileSaveEditedImage");
    EXPECT_EQ(dialogs.messages, QStringList{ImageEditDocument::emptyCropMessage()});
    EXPECT_EQ(dialogs.proposedNames.size(), 3) << "nothing to save: no file is asked for";
}

TEST_F(ImageEditorWindowTest, AFileThatCannotBeEditedIsNamedAndTheWindowCloses)
{
    const struct {
        QString path;
        const char *message;
    } cases[] = {
        {dir.filePath("missing.png"), "f does not exist"},
        {picture("fax.gif", "png"), "no image"},
    };
    for (const auto &c : cases) {
        dialogs.messages.clear();
        // Not given to made: the failed window deletes itself later, which the QPointer shows once
        // deferred deletes have run.
        QPointer<ImageEditorWindow> window = new ImageEditorWindow(receive);
        EXPECT_FALSE(window->init(c.path));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << c.message;
    }
}

// A JPEG cut off opens with the rows it has, and the user learns which file
// ends where, instead of a grey rest without a word.
TEST_F(ImageEditorWindowTest, ACutOffPictureOpensAndSaysWhereItEnds)
{
    // A grey gradient gives the JPEG varied content. The cut file holds the first half of its
    // bytes.
    QImage picture(200, 160, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = uchar((x + 5 * y) % 256);
    const QString whole = dir.filePath("whole.jpg");
    ASSERT_TRUE(picture.save(whole, "jpeg", 95));
    const QString cut = dir.filePath("cut.jpg");
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents(whole).left(contents(whole).size() / 2));
    file.close();

    ImageEditorWindow &window = editor(cut);
    EXPECT_EQ(window.windowTitle(), "cut.jpg");
    // The full height of 160 is kept for the view even though only some rows could be read.
    EXPECT_EQ(control<QScrollBar>(window, "verticalScrollBar")->maximum(), 160);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("The picture \"" + cut + "\" is cut off at row "))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].endsWith(" of 160: the rows below are missing and show grey."));
}
