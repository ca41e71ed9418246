// The reception session's save of a finished fax: the logbook entry, the
// timestamped name, dated folders, the satellite trailer and what the user is
// told when a picture cannot be written.
#include "LogCapture.h"
#include "RecordingEngine.h"

#include "base/Settings.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceptionSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdint>

namespace {

// The one time the image saver ever reads as now, in UTC; it fixes the stamp 20240305-070409 in
// every file name, the 20240305 day folder and the logbook time 2024-03-05 07:04:09.
const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 4, 9), QTimeZone::utc());

// A session with a grey picture of 100 lines, a broadcast chosen for the
// logbook and Auto and Auto Save on.
class SessionSavingTest : public ::testing::Test {
protected:
    // The settings are set before any save: Auto and Auto Save on, JPEG as format 0, no day
    // folders, no clipboard copy and logging from the schedule on; the images folder is made
    // beforehand so the first save finds it.
    SessionSavingTest()
    {
        logbook.openLogbookStore();
        settings.saving.saveDirectory = images();
        settings.saving.folderPerDay = false;
        settings.saving.saveFormat = 0;
        settings.receive.indexOfCooperation = 576;
        settings.schedule.logFromSchedule = true;
        settings.saving.copyToClipboard = false;
        settings.receive.faxType = rv::kFaxTypeGrey;
        settings.receive.autoMode = true;
        settings.receive.autoSave = true;
        QDir().mkpath(images());

        // The buffers from ReceiveBuffers::process serve the session both as its line buffers and
        // as its bitmap.
        rv::ReceiveBuffers &buffers = rv::ReceiveBuffers::process();
        session.attachBuffers(buffers);
        session.attachBitmap(buffers);
        // Every pixel of the whole bitmap gets the one colour of the grey picture, so whatever
        // rows a save takes hold known pixels.
        std::fill_n(reinterpret_cast<uint32_t *>(buffers.bitmapFirstRow()),
                    rv::ReceiveBuffers::kBitmapWidth * rv::ReceiveBuffers::kBitmapHeight, 0xff808080u);
        decodedLines(100);
        rv::LogbookRecord sked;
        sked.callsign = "NMF";
        sked.station = "Boston";
        sked.country = "USA";
        // The remembered broadcast is what a logged reception records; the frequency text ends up
        // both in the file name and in the entry as 8038.1.
        session.rememberBroadcastForLogging(sked);
        session.setFrequencyText(QStringLiteral("8038.1"));
    }

    // The engine has decoded `count` lines, as the status tick reads them.
    void decodedLines(int64_t count)
    {
        // The count reaches the session only on its next tick, so the tick must follow the value.
        engine.setValue("lineCount", count);
        session.tick({});
    }
    QString images() const { return dir.filePath("images"); }
    QStringList imageFiles() const { return QDir(images()).entryList(QDir::Files); }
    rv::LogbookRecords loggedEntries() { return logbook.logEntriesFrom(0, rv::kAllEntries); }

    RecordingEngine engine;
    QTemporaryDir dir;
    rv::Settings settings;
    rv::LogbookStore logbook{dir.filePath("data")};
    // The saver's clock always answers kNow, so within one test every save gets the same name.
    rv::ReceptionSession session{
        settings, engine.client, logbook, {}, rv::ImageSaver([] { return kNow; }, dir.filePath("Documents"))};
    LogCapture log;
};

} // namespace

TEST_F(SessionSavingTest, AFinishedFaxIsLoggedAndSavedUnderItsTimestamp)
{
    const int64_t rowsBefore = logbook.numberOfDatabaseRows();
    // With logFromSchedule on, one save both writes the picture and adds the logbook entry.
    const rv::ReceptionView view = session.saveWithTimestamp(0);

    const QString path = images() + "/20240305-070409-8038.1.jpg";
    EXPECT_EQ(imageFiles(), QStringList{"20240305-070409-8038.1.jpg"});
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    // All 100 decoded lines are saved, one image row each, at a width of 1810 pixels.
    EXPECT_EQ(reader.size(), QSize(1810, 100));
    EXPECT_TRUE(log.lines.contains("Saving the picture as " + path));
    EXPECT_TRUE(view.messages.isEmpty());

    EXPECT_EQ(logbook.numberOfDatabaseRows(), rowsBefore + 1);
    const auto entry = loggedEntries().back();
    EXPECT_EQ(entry->callsign, "NMF");
    EXPECT_EQ(entry->station, "Boston");
    EXPECT_EQ(entry->country, "USA");
    EXPECT_EQ(entry->timestamp, "2024-03-05 07:04:09");
    EXPECT_DOUBLE_EQ(entry->frequencyKHz, 8038.1);
}

TEST_F(SessionSavingTest, DatedFoldersAndTooFewLines)
{
    settings.saving.folderPerDay = true;
    // With day folders on, a single decoded line is too few: nothing appears in the day folder.
    decodedLines(1);
    session.saveWithTimestamp(0);
    EXPECT_TRUE(QDir(images() + "/20240305").entryList(QDir::Files).isEmpty());

    decodedLines(2);
    // With the index halved to 288, two decoded lines give a picture four rows high, as the
    // expected size shows.
    settings.receive.indexOfCooperation = 288;
    session.saveWithTimestamp(0);
    EXPECT_EQ(QImageReader(images() + "/20240305/20240305-070409-8038.1.jpg").size(), QSize(1810, 4));
}

TEST_F(SessionSavingTest, ASatelliteImageGetsItsTrailerOnlyWhenWritten)
{
    settings.receive.faxType = rv::kFaxTypeSatellite;
    settings.saving.saveFormat = 1;
    // In PNG, format 1, a satellite picture of one line is still too few, so neither a file nor a
    // trailer is written.
    decodedLines(1);
    session.saveWithTimestamp(0);
    EXPECT_TRUE(imageFiles().isEmpty());

    decodedLines(50);
    session.saveWithTimestamp(0);
    const QString path = images() + "/20240305-070409-8038.1.png";
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The trailer comes after the image data, so the file ends with its closing marker yet still
    // reads as a 50-row PNG.
    EXPECT_TRUE(saved.readAll().endsWith("POSITION_END"));
    EXPECT_EQ(QImageReader(path).size(), QSize(1810, 50));
}

TEST_F(SessionSavingTest, APictureNotSavedIsReportedAndTheLoggedReceptionSaysSo)
{
    settings.receive.faxType = rv::kFaxTypeSatellite;
    settings.saving.saveDirectory = "/proc"; // a folder that takes no new file
    const int64_t rowsBefore = logbook.numberOfDatabaseRows();
    // The entry is logged before the picture is written, so the failed write still leaves one new
    // row, and the message says the reception is logged without its picture.
    const rv::ReceptionView logged = session.saveWithTimestamp(0);

    EXPECT_EQ(logbook.numberOfDatabaseRows(), rowsBefore + 1) << "logged first, as before";
    ASSERT_EQ(logged.messages.size(), 1);
    EXPECT_TRUE(logged.messages[0].contains("could not be saved as \"/proc/20240305-070409-8038.1.jpg\""))
        << logged.messages[0].toStdString();
    EXPECT_TRUE(logged.messages[0].contains("in the logbook without its picture"));
    EXPECT_FALSE(log.lines.join('\n').contains("position trailer")) << "no trailer for a picture not written";

    // With logging from the schedule off, the same failure is reported without any word of the
    // logbook.
    settings.schedule.logFromSchedule = false;
    const rv::ReceptionView unlogged = session.saveWithTimestamp(0);
    ASSERT_EQ(unlogged.messages.size(), 1);
    EXPECT_FALSE(unlogged.messages[0].contains("logbook"));
}
