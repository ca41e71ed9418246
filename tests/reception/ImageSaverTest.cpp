/*
 * Tests ImageSaver. It works out the reception time and the logbook entry, picks the folder and a
 * unique file name for a picture, renders the decoded lines, and writes PNG or JPEG without
 * harming an existing file. A fixture gives each test a temporary folder, a schedule entry and
 * captured diagnostics. Its saver always reads the fixed time kNow and falls back to the Documents
 * folder. The request it builds has every automatic option on and saveFormat 1, which gives .png
 * names.
 */
#include "FileSizeLimit.h"
#include "LogCapture.h"

#include "logbook/LogbookRecord.h"
#include "reception/ImageSaver.h"
#include "reception/SavedImageBrowser.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimeZone>

using rv::ImageSaver;
using rv::TimestampedSaveRequest;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 4, 9), QTimeZone::utc());
// This offset is added to Unix seconds to form the date seconds that receptionTime takes.
constexpr double kDateSecondsAt1970 = 2082844800.0;

// The pattern is deterministic and varies per pixel, so a saved picture can be compared exactly
// with the one written.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255));
    return image;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImageSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sked.callsign = "NMF";
        sked.station = "Boston";
        sked.country = "USA";
    }
    QString saveFolder() const { return dir.filePath("images"); }
    QString documents() const { return dir.filePath("Documents"); }
    // The clock always returns kNow, so names and end times are fixed.
    ImageSaver saver() const
    {
        return ImageSaver([] { return kNow; }, documents());
    }
    TimestampedSaveRequest request() const
    {
        TimestampedSaveRequest r;
        r.frequencyText = "8038.1";
        r.autoMode = true;
        r.autoSave = true;
        r.autoLogFromSked = true;
        r.lastClickedSked = &sked;
        r.saveDirectory = saveFolder();
        r.saveFormat = 1;
        return r;
    }

    QTemporaryDir dir;
    rv::LogbookRecord sked;
    LogCapture log;
    // This is a reference to the lines captured by log, used by tests that expect a set number of
    // diagnostics.
    QStringList &diagnostics = log.lines;
};

TEST_F(ImageSaverTest, ReceptionTimeIsTheStartTimeOrNow)
{
    const QDateTime start(QDate(2023, 12, 31), QTime(23, 59, 58), QTimeZone::utc());
    // The extra 0.75 second is dropped, so the time comes back exact to the second.
    const double dateSeconds = double(start.toSecsSinceEpoch()) + kDateSecondsAt1970 + 0.75;
    EXPECT_EQ(saver().receptionTime(dateSeconds), start);
    EXPECT_EQ(saver().receptionTime(0), kNow);
    // A start time that is zero or negative means none was known, so the fixed current time is
    // used.
    EXPECT_EQ(saver().receptionTime(-5), kNow);
    EXPECT_EQ(saver().receptionTime(dateSeconds).time(), QTime(23, 59, 58)); // read in UTC fields
}

TEST_F(ImageSaverTest, LogbookEntryIsDecidedBeforeTheGate)
{
    QDir().mkpath(saveFolder());
    const double start =
        double(QDateTime(QDate(2024, 3, 5), QTime(6, 50, 0), QTimeZone::utc()).toSecsSinceEpoch()) + kDateSecondsAt1970;
    struct Case {
        const char *what;
        std::function<void(TimestampedSaveRequest &)> change;
        bool logged;
        double freq;
        bool saved;
    };
    // Turning off saving (autoSave or autoMode) removes only the target, not the logbook entry.
    // The entry needs automatic logging, a chosen schedule entry and a frequency that starts with
    // a positive number. A trailing unit is ignored and a decimal comma is accepted.
    const std::vector<Case> cases = {
        {"everything on", [](auto &) {}, true, 8038.1, true},
        {"Auto Save off", [](auto &r) { r.autoSave = false; }, true, 8038.1, false},
        {"Auto off", [](auto &r) { r.autoMode = false; }, true, 8038.1, false},
        {"one-character frequency", [](auto &r) { r.frequencyText = "7"; }, true, 7.0, true},
        {"frequency with a unit", [](auto &r) { r.frequencyText = "4610 kHz"; }, true, 4610.0, true},
        {"decimal comma", [](auto &r) { r.frequencyText = "7880,5"; }, true, 7880.5, true},
        {"no number", [](auto &r) { r.frequencyText = "kHz 4610"; }, false, 0, true},
        {"empty frequency", [](auto &r) { r.frequencyText = ""; }, false, 0, true},
        {"negative frequency", [](auto &r) { r.frequencyText = "-5"; }, false, 0, true},
        {"automatic logging off", [](auto &r) { r.autoLogFromSked = false; }, false, 0, true},
        {"no broadcast chosen", [](auto &r) { r.lastClickedSked = nullptr; }, false, 0, true},
    };
    for (const Case &c : cases) {
        TimestampedSaveRequest r = request();
        r.startTime = start;
        c.change(r);
        const rv::TimestampedSavePlan plan = saver().plan(r);
        ASSERT_EQ(plan.logEntry.has_value(), c.logged) << c.what;
        EXPECT_EQ(plan.target.has_value(), c.saved) << c.what;
        if (!c.logged)
            continue;
        EXPECT_EQ(plan.logEntry->callsign, "NMF");
        EXPECT_EQ(plan.logEntry->station, "Boston");
        EXPECT_EQ(plan.logEntry->country, "USA");
        EXPECT_EQ(plan.logEntry->timestamp, "2024-03-05 06:50:00");
        // The entry runs from the start time to the fixed current time.
        EXPECT_EQ(plan.logEntry->timestampEnd, "2024-03-05 07:04:09");
        EXPECT_DOUBLE_EQ(plan.logEntry->freq, c.freq) << c.what;
    }
}

TEST_F(ImageSaverTest, FolderChoice)
{
    QDir().mkpath(saveFolder());
    QFile notAFolder(dir.filePath("plain-file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();

    const QString name = "20240305-070409-8038.1.png";
    struct Case {
        const char *what;
        QString saveDirectory;
        bool dated;
        QString expectedFolder;
        bool logPath;
    };
    // Any folder that cannot be used falls back to Documents. logPath is false when the setting is
    // empty, too short or relative. It stays true when a full path was given but no longer works.
    // A dated save adds a yyyyMMdd sub-folder.
    const std::vector<Case> cases = {
        {"save folder", saveFolder(), false, saveFolder(), true},
        {"day sub-folder", saveFolder(), true, saveFolder() + "/20240305", true},
        {"empty setting", "", false, documents(), false},
        {"too short to resolve", "ab", true, documents(), false},
        {"relative path", "images/x", false, documents(), false},
        {"removed folder", dir.filePath("gone"), true, documents(), true},
        {"a file, not a folder", notAFolder.fileName(), false, documents(), true},
    };
    for (const Case &c : cases) {
        const auto target = saver().target(kNow, "8038.1", c.saveDirectory, c.dated, 1);
        EXPECT_EQ(target.path, c.expectedFolder + "/" + name) << c.what;
        EXPECT_EQ(target.logPath, c.logPath) << c.what;
        EXPECT_TRUE(QFileInfo(c.expectedFolder).isDir()) << c.what << ": the folder is created";
    }
    // The fallback creates no folder for the removed path.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone")));
}

TEST_F(ImageSaverTest, APictureOfTheSameSecondDoesNotReplaceTheEarlierOne)
{
    QDir().mkpath(saveFolder());
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const auto target = saver().target(kNow, "8038.1", saveFolder(), false, 1);
        ASSERT_TRUE(ImageSaver::writeImage(stripes(8, 4 + i), target.path));
        names << QFileInfo(target.path).fileName();
    }
    // Later names for the same second get -2 and then -3 before the suffix.
    EXPECT_EQ(
        names,
        (QStringList{"20240305-070409-8038.1.png", "20240305-070409-8038.1-2.png", "20240305-070409-8038.1-3.png"}));
    // The three pictures differ in height, so a height of 4 shows the first file was not
    // overwritten.
    EXPECT_EQ(QImage(QDir(saveFolder()).filePath(names[0])).height(), 4) << "the first picture is kept";
}

TEST_F(ImageSaverTest, RenderedPictureHoldsTheDecodedLines)
{
    const QImage bitmap = stripes(181, 400);
    // A picture of one line, or of none, renders as a null image.
    EXPECT_TRUE(ImageSaver::renderReceived(bitmap, 1, 576).isNull());
    EXPECT_TRUE(ImageSaver::renderReceived(bitmap, 0, 288).isNull());

    const QImage normal = ImageSaver::renderReceived(bitmap, 100, 576);
    EXPECT_EQ(normal.size(), QSize(181, 100));
    EXPECT_EQ(normal, bitmap.copy(0, 0, 181, 100));

    const QImage doubled = ImageSaver::renderReceived(bitmap, 100, 288);
    ASSERT_EQ(doubled.size(), QSize(181, 200));
    // With 288, each decoded line appears twice, so row y shows bitmap row y / 2.
    for (int y : {0, 1, 57, 198, 199})
        EXPECT_EQ(doubled.pixel(17, y), bitmap.pixel(17, y / 2)) << y;

    // A line count larger than the bitmap is capped at the bitmap's 400 rows.
    EXPECT_EQ(ImageSaver::renderReceived(bitmap, 5000, 576).size(), QSize(181, 400));
}

TEST_F(ImageSaverTest, WritesPngAndFullQualityJpeg)
{
    const QImage picture = stripes(64, 48);
    const QString png = dir.filePath("a.png");
    const QString jpg = dir.filePath("a.JPG");
    ASSERT_TRUE(ImageSaver::writeImage(picture, png));
    ASSERT_TRUE(ImageSaver::writeImage(picture, jpg));
    EXPECT_EQ(QImageReader(png).format(), "png");
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), picture);

    QBuffer best;
    best.open(QIODevice::WriteOnly);
    QImageWriter writer(&best, "jpeg");
    writer.setQuality(100);
    ASSERT_TRUE(writer.write(picture));
    // The JPEG must match, byte for byte, what the image writer produces at quality 100.
    EXPECT_EQ(readAll(jpg), best.data());
    EXPECT_TRUE(diagnostics.isEmpty());
}

TEST_F(ImageSaverTest, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    const QString existing = dir.filePath("old.png");
    ASSERT_TRUE(ImageSaver::writeImage(stripes(8, 8), existing));
    const QByteArray before = readAll(existing);

    // The four failures are a null image, a missing folder, a .txt suffix and a name with no
    // suffix.
    EXPECT_FALSE(ImageSaver::writeImage(QImage(), existing));
    EXPECT_FALSE(ImageSaver::writeImage(stripes(8, 8), dir.filePath("missing/new.png")));
    EXPECT_FALSE(ImageSaver::writeImage(stripes(8, 8), dir.filePath("notes.txt")));
    EXPECT_FALSE(ImageSaver::writeImage(stripes(8, 8), dir.filePath("chart-png")));

    EXPECT_EQ(readAll(existing), before);
    ASSERT_EQ(diagnostics.size(), 4);
    for (const QString &line : diagnostics)
        EXPECT_TRUE(line.startsWith("Image not saved: ")) << line.toStdString();
    // None of the failures leaves a new or temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.png"});
}

TEST_F(ImageSaverTest, AFullDiskSavesNoEmptyOrCutPicture)
{
    const QString existing = dir.filePath("old.png");
    ASSERT_TRUE(ImageSaver::writeImage(stripes(8, 8), existing));
    const QByteArray before = readAll(existing);
    const QImage large = stripes(1810, 300); // far more than the limit in PNG as in JPEG

    for (const QString &path : {existing, dir.filePath("new.png"), dir.filePath("new.jpg")}) {
        rv::AtomicWriteResult result;
        {
            // The file size limit applies only inside the inner block, so the checks that follow
            // run without it.
            FileSizeLimit full(2000);
            result = ImageSaver::writeImage(large, path);
        }
        EXPECT_FALSE(result.written) << path.toStdString();
        EXPECT_TRUE(result.error.contains("too large", Qt::CaseInsensitive)) << result.error.toStdString();
    }
    EXPECT_EQ(readAll(existing), before);
    // The write fails whether it replaces an existing file or creates a new PNG or JPEG. The
    // existing file keeps its bytes and no new file is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.png"}) << "no 0-byte or cut file appears";
}

TEST_F(ImageSaverTest, ALongFrequencyTextStillGivesNamesTheFileSystemTakes)
{
    QDir().mkpath(saveFolder());
    // Each text is longer than 255 bytes in UTF-8, so the frequency part of the name must be
    // shortened.
    const QString texts[] = {QString(300, QChar('8')), QString(200, QChar(0x00e9)),
                             QString::fromUtf8("\xf0\x9f\x93\xa1").repeated(80)};
    for (const QString &text : texts) {
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            const rv::SaveTarget target = saver().target(kNow, text, saveFolder(), false, 1);
            ASSERT_TRUE(ImageSaver::writeImage(stripes(8, 4), target.path)) << target.path.toStdString();
            names << QFileInfo(target.path).fileName();
        }
        for (const QString &name : names) {
            EXPECT_LE(name.toUtf8().size(), 255);
            // Each name stays within 255 UTF-8 bytes yet keeps at least the first ten characters
            // of the text.
            EXPECT_TRUE(name.startsWith("20240305-070409-" + text.left(10))) << name.toStdString();
        }
        EXPECT_TRUE(names[1].endsWith("-2.png") && names[2].endsWith("-3.png"));
        // The files are removed so that the next text's first name again has no number suffix.
        for (const QString &name : names)
            QFile::remove(QDir(saveFolder()).filePath(name));
    }
}

TEST_F(ImageSaverTest, TheUserIsToldOfAPictureNotSaved)
{
    const QString logged = ImageSaver::notSavedMessage("/data/faxes/a.png", "No space left on device", true);
    EXPECT_TRUE(logged.contains("\"/data/faxes/a.png\": No space left on device.")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("still on screen"));
    EXPECT_TRUE(logged.contains("entered in the logbook without its picture"));
    // The logbook sentence appears only when the last argument is true.
    EXPECT_FALSE(
        ImageSaver::notSavedMessage("/data/faxes/a.png", "No space left on device", false).contains("logbook"));
}

// Satellite images carry position records after the image data.
TEST_F(ImageSaverTest, ImagesWithATrailerStillOpen)
{
    QByteArray trailer;
    trailer.append(char(15)).append("POSITION_HEADER").append(QByteArray(8, '\0')).append(QByteArray(4, '\x10'));
    trailer.append(char(12)).append("POSITION_END");
    for (const QString name : {"sat.png", "sat.jpg"}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(ImageSaver::writeImage(stripes(90, 30), path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(trailer);
        f.close();
        // Extra bytes after the image data must not stop either the browser or QImage from reading
        // the picture at its full size.
        EXPECT_EQ(rv::SavedImageBrowser::openImage(path).size(), QSize(90, 30)) << name.toStdString();
        EXPECT_EQ(QImage(path).size(), QSize(90, 30)) << name.toStdString();
    }
}

} // namespace
