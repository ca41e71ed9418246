/*
 * Tests ImageEditDocument's opening, editing and saving with pictures written into each test's own
 * temporary folder. The fixture writes small numbered pictures and opens them, expecting no error.
 * Helpers encode grey ramps in memory as JPEG or PNG, so tests can cut, truncate or patch the
 * bytes before writing them. Opening is checked for accepted names, refusals with messages, things
 * that are not files, cut-off or oversized pictures, and which log lines are written. Editing is
 * checked through key presses and rotation seen in picture() and labels(). Saving is checked for
 * the format the target name implies and for what happens to an existing file when a save fails.
 */
#include "imaging/ImageEditDocument.h"
#include "FileSizeLimit.h"
#include "NotAFile.h"

#include "base/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryDir>

using namespace rv;

namespace {

// Each pixel's colour gives its place: red rises by 20 per column, green by 20 per row, and blue
// is 200. So (2, 3) is qRgb(40, 60, 200). Positions stay distinct up to 13 columns and rows, which
// lets shifts and turns be traced pixel by pixel.
QImage numbered(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 20, y * 20, 200));
    return picture;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Grey rows that all differ, so that a JPEG keeps them apart.
QImage greyRamp(int width, int height)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = uchar((x / 7 + y * 3) % 256);
    return picture;
}

// Encodes in memory at quality 95, baseline unless progressive is asked for, so tests can cut or
// patch the bytes before writing them.
QByteArray encoded(const QImage &picture, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

QByteArray formatOf(const QString &path)
{
    return QImageReader::imageFormat(path);
}

class ImageEditDocumentTest : public ::testing::Test {
protected:
    // Writes a numbered picture of the given size in `format` under `name`. Name and format may
    // disagree, as the refusal cases need.
    QString picture(const QString &name, const char *format, QSize size = {6, 4})
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(numbered(size.width(), size.height()).save(path, format, 100));
        return path;
    }

    // Expects the opening to succeed and moves the document out of it.
    ImageEditDocument opened(const QString &path)
    {
        ImageEditOpening opening = ImageEditDocument::open(path);
        EXPECT_TRUE(opening.error.isEmpty()) << opening.error.toStdString();
        return std::move(*opening.document);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageEditDocumentTest, OpensJpegAndPngByTheNameInAnyLetterCase)
{
    const struct {
        const char *name;
        const char *format;
    } cases[] = {
        {"a.JPG", "jpeg"},  {"b.jpg", "jpeg"}, {"c.Jpg", "jpeg"}, {"d.jpeg", "jpeg"},
        {"e.JPEG", "jpeg"}, {"f.png", "png"},  {"g.PNG", "png"},
    };
    // Each picture has 4 rows, so the initial settings and the bottom label both follow from 4.
    for (const auto &c : cases) {
        const ImageEditDocument document = opened(picture(c.name, c.format));
        EXPECT_EQ(document.fileName(), c.name);
        EXPECT_EQ(document.original().size(), QSize(6, 4));
        EXPECT_EQ(document.settings(), initialEditSettings(4)) << c.name;
        EXPECT_EQ(document.labels().bottomLine, "Bottom: 4");
    }
}

TEST_F(ImageEditDocumentTest, RefusesWhatItCannotOpenWithAMessage)
{
    const QString garbage = dir.filePath("broken.png");
    ASSERT_TRUE(writeFile(garbage, "not a picture at all"));

    // The .gif, .tif, xjpg and png cases hold valid PNG or JPEG data, so only their names refuse
    // them. The garbage case's message names its path and its length, 20 bytes for the text
    // written.
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {QString(), "f is nil"},
        {dir.filePath("missing.png"), "f does not exist"},
        {picture("x.gif", "png"), "no image"},
        {picture("x.tif", "png"), "no image"},
        {picture("xjpg", "jpeg"), "no image"},
        {picture("png", "png"), "no image"},
        {garbage, "The file \"" + garbage + "\" holds no PNG picture that can be read (20 bytes)."},
    };
    for (const auto &c : cases) {
        const ImageEditOpening opening = ImageEditDocument::open(c.path);
        EXPECT_FALSE(opening.document) << c.path.toStdString();
        EXPECT_TRUE(opening.error.startsWith(c.error)) << opening.error.toStdString();
    }
}

// A FIFO, a link to a device or a folder named like a picture is refused by
// name without being opened: a FIFO would hold the window up for ever, and
// /dev/zero would fill the memory.
TEST_F(ImageEditDocumentTest, SomethingElseThanAFileIsRefusedWithoutBeingOpened)
{
    for (const NotAFile &thing : notFilesIn(dir.path(), "picture.png")) {
        const ImageEditOpening opening =
            readingWithoutOpening(thing, [&thing] { return ImageEditDocument::open(thing.path); });
        EXPECT_FALSE(opening.document) << thing.kind;
        EXPECT_EQ(opening.error, thing.path + " is " + thing.kind + ", not a file; it was not read.");
    }
}

// A file cut off, or a picture too large to hold, is named with what is
// wrong: a JPEG cut off opens with the rows it has (the decoder fills the
// rest with grey) and says at which row it ends; the others are refused.
TEST_F(ImageEditDocumentTest, APictureCutOffOrTooLargeIsNamedWithWhatIsWrong)
{
    const QImage ramp = greyRamp(1810, 400);
    const QByteArray jpeg = encoded(ramp, "jpeg");
    QByteArray huge = jpeg;
    // After the 0xFF 0xC0 frame marker come the length (2 bytes) and precision (1 byte), so height
    // and width start 5 bytes on as big-endian 16-bit numbers.
    const qsizetype frame = huge.indexOf("\xff\xc0");
    ASSERT_GT(frame, 0);
    huge.replace(frame + 5, 4, QByteArray("\x4e\x20\x75\x30", 4)); // 20000 rows of 30000 pixels
    // Whole greyscale PNGs that Qt's reader would hold at 32 bits a pixel, beyond its limit.
    const auto plainGrey = [](int width, int height) {
        QImage grey(width, height, QImage::Format_Grayscale8);
        grey.fill(128);
        return encoded(grey, "png");
    };

    const struct {
        const char *name;
        QByteArray bytes;
        bool opens;
        QString message; // the start of the error or of the warning
    } cases[] = {
        {"whole.jpg", jpeg, true, {}},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), true, "\" is cut off at row "},
        {"cut-progressive.jpg", encoded(ramp, "jpeg", true).left(jpeg.size() / 2), true,
         "\" is cut off: part of its data is missing, so it is shown with less detail than it was saved with."},
        {"cut.png", encoded(ramp, "png").left(2000), false, "\" is damaged or cut off and cannot be read"},
        {"huge.jpg", huge, false, "\" is too large to open: 30000 × 20000 pixels."},
        {"square.png", plainGrey(8000, 8000), false, "\" is too large to open: 8000 × 8000 pixels."},
        {"long.png", plainGrey(1810, 30000), false, "\" is too large to open: 1810 × 30000 pixels."},
        {"short.jpg", jpeg.left(16), false, "\" holds no JPEG picture that can be read (16 bytes)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(writeFile(path, c.bytes));
        const ImageEditOpening opening = ImageEditDocument::open(path);
        // ASSERT ends the loop at the first case that opens when it should not, or the reverse.
        ASSERT_EQ(bool(opening.document), c.opens) << opening.error.toStdString();
        // A picture that opens reports through its warning, and a refused one through its error.
        const QString &said = c.opens ? opening.warning : opening.error;
        if (c.message.isEmpty())
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        else
            EXPECT_TRUE(said.contains(path + c.message)) << said.toStdString();
    }

    // The cut-off picture keeps every row it has, exactly; the rest is one grey.
    const ImageEditOpening cut = ImageEditDocument::open(dir.filePath("cut.jpg"));
    ASSERT_TRUE(cut.document);
    // The number between " is cut off at row " and the next space.
    const int rows = cut.warning.section(" is cut off at row ", 1).section(' ', 0, 0).toInt();
    EXPECT_TRUE(cut.warning.endsWith(QString(" of 400: the rows below are missing and show grey.")))
        << cut.warning.toStdString();
    // Half the bytes should end somewhere inside the 400 rows, well away from either end.
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, 300);
    const QImage whole = opened(dir.filePath("whole.jpg")).original();
    const QImage &shown = cut.document->original();
    for (int y = 0; y < rows; ++y)
        ASSERT_EQ(shown.copy(0, y, 1810, 1), whole.copy(0, y, 1810, 1)) << "row " << y;
    const QRgb grey = shown.pixel(0, 399);
    // The grey reference is taken from the last row. The 16 rows just below the cut are skipped,
    // since a block row the decoder had partly read may still hold real pixels there.
    for (int y = rows + 16; y < 400; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        ASSERT_TRUE(std::all_of(row, row + 1810, [&](QRgb pixel) { return pixel == grey; })) << "row " << y;
    }
}

TEST_F(ImageEditDocumentTest, KeysAndRotationShowInThePictureAtOnce)
{
    ImageEditDocument document = opened(picture("fax.png", "png"));
    EXPECT_TRUE(document.pressKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_FALSE(document.pressKey(Qt::Key_Q, Qt::NoModifier));
    document.setRotation(1);
    const QImage edited = document.picture();
    ASSERT_EQ(edited.size(), QSize(4, 6));
    // Shifting right moves (0, 0) of the 6×4 picture to (1, 0). The quarter turn to 4×6 then sends
    // (x, y) to (3 - y, x), here (3, 1).
    EXPECT_EQ(edited.pixel(3, 1), document.original().pixel(0, 0)) << "shifted right by one, then turned";
    EXPECT_EQ(document.labels().shift, "Horz: 1");

    for (int i = 0; i < 4; ++i)
        document.pressKey(Qt::Key_BracketRight, Qt::NoModifier);
    EXPECT_TRUE(document.picture().isNull()) << "top line 4 reaches the bottom line: no rows";
}

// The name chosen says the format written, whatever the source's was; a
// name that says none is refused, and nothing is written.
TEST_F(ImageEditDocumentTest, SavesInTheFormatTheNameSays)
{
    // Only the JPEG-sourced document is turned, so the reread at the end shows whether the
    // rotation was saved.
    ImageEditDocument fromJpeg = opened(picture("chart.jpg", "jpeg"));
    fromJpeg.setRotation(1);
    const ImageEditDocument fromPng = opened(picture("chart.png", "png"));
    const struct {
        const ImageEditDocument *document;
        const char *name;
        QByteArray format; // empty: refused
    } cases[] = {
        {&fromJpeg, "chart-edited.png", "png"},  {&fromJpeg, "chart-edited.PNG", "png"},
        {&fromPng, "chart-edited.jpg", "jpeg"},  {&fromPng, "chart-edited.jpeg", "jpeg"},
        {&fromJpeg, "chart-edited.jpg", "jpeg"}, {&fromPng, "chart-edited.gif", {}},
        {&fromPng, "chart-edited", {}},          {&fromPng, "chart-png", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(c.name);
        const QString error = c.document->saveAs(target);
        if (c.format.isEmpty()) {
            EXPECT_TRUE(error.startsWith("The edited image was not saved to " + target)) << error.toStdString();
            EXPECT_FALSE(QFile::exists(target));
            continue;
        }
        ASSERT_EQ(error, QString());
        EXPECT_EQ(formatOf(target), c.format);
    }
    const QImage reread(dir.filePath("chart-edited.png"), "png");
    EXPECT_EQ(reread.size(), QSize(4, 6)) << "rotated as shown";
    // The reread PNG is converted to RGB32 before comparing, since its stored format may differ
    // from picture()'s. An exact match shows nothing was lost.
    EXPECT_EQ(reread.convertToFormat(QImage::Format_RGB32), fromJpeg.picture())
        << "at the source's resolution, lossless";
}

TEST_F(ImageEditDocumentTest, SavingOverTheSourceReplacesIt)
{
    const QString source = picture("fax.png", "png");
    ImageEditDocument document = opened(source);
    // One press takes a row off, giving the 6×3 size checked after saving.
    document.pressKey(Qt::Key_Comma, Qt::NoModifier);
    ASSERT_EQ(document.saveAs(source), QString());
    EXPECT_EQ(QImage(source).size(), QSize(6, 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"fax.png"}) << "no temporary file is left";
}

TEST_F(ImageEditDocumentTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    ImageEditDocument document = opened(picture("fax.png", "png", {400, 300}));
    const QString target = dir.filePath("earlier.png");
    ASSERT_TRUE(writeFile(target, "the earlier file"));

    {
        // Under this limit the 400×300 picture cannot be written in full, so the save must fail
        // and leave earlier.png untouched.
        const FileSizeLimit diskAlmostFull(100);
        const QString error = document.saveAs(target);
        EXPECT_TRUE(error.startsWith("The edited image was not saved to " + target)) << error.toStdString();
    }
    EXPECT_EQ(contents(target), "the earlier file");
    // No partial or extra file is left beside the two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"earlier.png", "fax.png"}));

    const QString error = document.saveAs(dir.filePath("no-such-folder/edited.png"));
    EXPECT_TRUE(error.startsWith("The edited image was not saved")) << error.toStdString();

    // Fifteen presses leave the crop empty. saveAs then returns the empty-crop message and writes
    // nothing.
    for (int i = 0; i < 15; ++i)
        document.pressKey(Qt::Key_BraceRight, Qt::NoModifier);
    EXPECT_EQ(document.saveAs(target), ImageEditDocument::emptyCropMessage());
    EXPECT_EQ(contents(target), "the earlier file") << "an empty crop saves nothing";
}

namespace {

// Every message written while it lives, as "category: text".
struct EveryMessage {
    // A Qt message handler is a plain function with no object, so keep reaches the list through
    // the static s_lines. Only one EveryMessage may be alive at a time, and the previous handler
    // is restored on destruction.
    EveryMessage() { s_lines = &lines, m_previous = qInstallMessageHandler(&EveryMessage::keep); }
    ~EveryMessage()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    EveryMessage(const EveryMessage &) = delete;
    EveryMessage &operator=(const EveryMessage &) = delete;

    // A message without a category is kept with an empty one.
    static void keep(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        *s_lines << QString::fromLatin1(context.category ? context.category : "") + ": " + text;
    }

    QStringList lines;
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A damaged or cut-off picture is described in the program's own words; under
// a run's logging rules Qt's JPEG reader adds no lines of its own to standard
// error, unless --verbose asks for every diagnostic line.
TEST_F(ImageEditDocumentTest, OnlyTheProgramSpeaksOfADamagedPicture)
{
    const QByteArray jpeg = encoded(greyRamp(1810, 400), "jpeg");
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"cut.jpg", jpeg.left(jpeg.size() / 2)}, {"tail.jpg", jpeg.right(jpeg.size() / 2)}, // no start marker
    };
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "a normal run");
        // The logging rules are global. Each pass installs its own, and they are cleared after the
        // loop so later tests run without them.
        rv::applyLoggingRules(verbose);
        EveryMessage written;
        for (const auto &file : files) {
            const QString path = dir.filePath(file.name);
            ASSERT_TRUE(writeFile(path, file.bytes));
            const ImageEditOpening opening = ImageEditDocument::open(path);
            EXPECT_TRUE((opening.error + opening.warning).contains(path)) << file.name;
        }
        // Lines that Qt's JPEG reader writes under its own category.
        const QStringList fromQt = written.lines.filter(QStringLiteral("qt.gui.imageio.jpeg: "));
        if (verbose)
            EXPECT_FALSE(fromQt.isEmpty());
        else
            EXPECT_EQ(fromQt, QStringList());
    }
    QLoggingCategory::setFilterRules(QString());
}
