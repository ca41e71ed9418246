// The reception session without a window, against the recording engine: the
// order of a status tick's polls, when a finished fax is saved and a new one
// phased, the reception commands, free run and saving.
#include "LogCapture.h"
#include "QtPrinters.h"
#include "RecordingEngine.h"

#include "base/Settings.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "reception/PositionTrailer.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceptionSession.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 4, 9), QTimeZone::utc());
constexpr int64_t kLine = 1810;
constexpr int64_t kPulseAt = 300;
constexpr int64_t kPhasedOffset = int64_t((kPulseAt + 92) * 1.0149);
// A recorded file the engine has taken.
const rv::AudioFileHandover kFileHandedOver{.handedOver = true, .header = {}, .message = {}};

// A session with its buffers attached, Auto and Auto Save on and an image
// folder of its own; the engine records its polls too.
class ReceptionSessionTest : public ::testing::Test {
protected:
    ReceptionSessionTest()
    {
        settings.receive.autoMode = true;
        settings.receive.autoSave = true;
        settings.saving.saveDirectory = images();
        settings.saving.saveFormat = 1;
        QDir().mkpath(images());
        session.attachBuffers(rv::ReceiveBuffers::process());
        session.attachBitmap(rv::ReceiveBuffers::process());
        session.satellite().awaitReports();
        session.setFrequencyText(QStringLiteral("8038.1"));
        engine.setValue("recordPolls", 1);
        engine.clearCalls();
    }
    ~ReceptionSessionTest() override { clearRawLines(); }

    rv::ReceptionView tick() { return session.tick({.spectrumColumns = 246}); }
    // Ticks until the fax started is phased (or found to have no phasing lines).
    void tickUntilPhased()
    {
        for (int ticks = 0; session.fax().phasing.faxHasStarted && ticks < 20; ++ticks)
            tick();
        ASSERT_FALSE(session.fax().phasing.faxHasStarted);
    }
    QString images() const { return dir.filePath("images"); }
    QStringList imageFiles() const { return QDir(images()).entryList(QDir::Files); }

    // Lines 9 to 45 carry a phasing pulse at kPulseAt, read two lines back at slant 1.
    void writePhasingLines()
    {
        auto raw = session.fax().rawLines;
        std::fill(raw.begin(), raw.begin() + 50 * kLine * 2, uint8_t(20));
        for (int64_t line = 9; line <= 45; ++line)
            for (int64_t i = kPulseAt; i < kPulseAt + 90; ++i)
                raw[size_t(std::trunc(double((line - 2) * kLine + i) * 1.01519))] = 230;
    }
    void clearRawLines()
    {
        auto raw = session.fax().rawLines;
        std::fill(raw.begin(), raw.begin() + 50 * kLine * 2, uint8_t(0));
    }

    RecordingEngine engine;
    QTemporaryDir dir;
    rv::Settings settings;
    rv::EngineClient client{RecordingEngine::libraryPath()};
    rv::LogbookStore logbook{dir.filePath("data")};
    rv::ReceptionSession session{
        settings, client, logbook, {}, rv::ImageSaver([] { return kNow; }, dir.filePath("Documents"))};
};

const QStringList kLevelSpectrumLines = {"GetCurrentInputVolume()", "GetFaxSpectrum(246)", "GetFaxLineCount()",
                                         "GetFaxMessage()"};

} // namespace

TEST_F(ReceptionSessionTest, ATickPollsTheEngineInItsOrder)
{
    struct Case {
        const char *what;
        bool faxAuto;
        int64_t faxType;
        bool streaming;
        bool decodingFile;
        QStringList after; // the polls after the line count and status text
    };
    const Case cases[] = {
        {"Auto", true, rv::kFaxTypeGrey, false, false, {"GetFaxStartTime()", "GetFaxSavedReadyTime()"}},
        {"no Auto: no start is read", false, rv::kFaxTypeGrey, false, false, {"GetFaxSavedReadyTime()"}},
        {"streaming a stream, decoding a file",
         true,
         rv::kFaxTypeTwoLevel,
         true,
         true,
         {"GetFaxStartTime()", "GetNumberOfLostPackets()", "StillDecodingFaxBlock()", "GetFaxSavedReadyTime()"}},
        {"satellite: the elevation step comes last",
         true,
         rv::kFaxTypeSatellite,
         false,
         false,
         {"GetFaxStartTime()", "GetFaxSavedReadyTime()", "DoFaxStart()"}},
    };
    settings.satellite.startElevation = 5;
    settings.links.controlType = rv::kSdrUnoPlugin; // the control that opens the stream
    session.satellite().takePosition({.distance = 2000, .elevation = 10});
    session.input().virtualReceiversReported(1); // the row "Streaming 0"
    for (const Case &c : cases) {
        settings.receive.autoMode = c.faxAuto;
        settings.receive.faxType = c.faxType;
        session.input().choose(c.streaming ? 0 : -1);
        if (c.decodingFile)
            session.audioFile().handedOver(kFileHandedOver);
        else
            session.audioFile().stop();
        engine.setValue("progress", 40.5);
        engine.clearCalls();
        tick();
        EXPECT_EQ(engine.calls(), kLevelSpectrumLines + c.after) << c.what;
    }
}

TEST_F(ReceptionSessionTest, ATickAnswersWhatTheWindowShows)
{
    engine.setValue("inputVolume", 1234);
    engine.setValue("lineCount", 120);
    engine.setText("message", "Receiving 120 LPM");
    rv::ReceptionView view = session.tick({.spectrumColumns = 246, .savedImageCount = 0});
    EXPECT_EQ(view.inputLevel, 1234);
    EXPECT_TRUE(view.spectrumFetched);
    EXPECT_EQ(view.title, "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120");
    EXPECT_FALSE(view.scrollToTop);

    engine.setText("message", "Start 120");
    view = tick();
    EXPECT_TRUE(view.scrollToTop) << "a start in Auto mode shows the top of the picture";
    settings.receive.autoMode = false;
    EXPECT_FALSE(tick().scrollToTop);

    view = session.tick({.spectrumColumns = 246, .savedImageCount = 3, .savedImageIndex = 1});
    EXPECT_EQ(view.title, "Viewing image 2 of 3");
}

// The spectrum blocks outlive a session (a receive window closed and opened
// again): the new session has drawn nothing yet, so the engine's first frame
// is new to it even when the session before saw the same frame.
TEST_F(ReceptionSessionTest, ANewSessionTakesTheEnginesFirstSpectrumFrame)
{
    engine.setValue("spectrumLevel", -87);
    tick();
    EXPECT_FALSE(tick().spectrumFetched) << "the same frame again";
    rv::ReceptionSession next{settings, client, logbook};
    next.attachBuffers(rv::ReceiveBuffers::process());
    EXPECT_TRUE(next.tick({.spectrumColumns = 246}).spectrumFetched);
    EXPECT_EQ(next.spectrum().front(), -87);
}

// A fax that ends as the next starts: the engine reports the next start only
// once the finish has been read, so the finished fax is saved first, and the
// start then resets phasing for the next.
TEST_F(ReceptionSessionTest, AFaxEndingAsTheNextStartsIsSavedBeforePhasingResets)
{
    writePhasingLines();
    engine.setValue("lineCount", 300);
    engine.setValue("startTime", 1700000000);
    tick();
    tickUntilPhased();
    const rv::PhasingCounters &phasing = session.fax().phasing;
    ASSERT_EQ(phasing.lastPhasedLine, 46);
    ASSERT_FALSE(phasing.syncCorrArray.empty());

    engine.setValue("savedReadyTime", 1700000600);
    engine.clearCalls();
    tick();
    EXPECT_EQ(engine.calls().mid(4), QStringList({"GetFaxStartTime()", "GetFaxSavedReadyTime()", "GetFaxLineCount()"}))
        << "the start read first; the rows counted again once the fax is finished";
    EXPECT_EQ(imageFiles(), QStringList{"20231114-222320-8038.1.png"}) << "named by the time it finished";
    EXPECT_EQ(QImageReader(images() + "/" + imageFiles().value(0)).size(), QSize(1810, 300));

    engine.setValue("startTime", 1700000610);
    tick();
    EXPECT_TRUE(phasing.faxHasStarted);
    EXPECT_EQ(phasing.lastPhasedLine, 1) << "reset, then the first line passed over in the same tick";
    EXPECT_TRUE(phasing.syncCorrArray.empty());
    EXPECT_EQ(session.fax().startTime, 1700000610.0 + 2082844800.0);
}

// The engine reports the start of every picture and what began it. A
// picture begun by Start, by free run or after a full one takes its start
// time, but begins no phasing and, ending short of full, is no fax to save;
// a start signal's picture is a fax.
TEST_F(ReceptionSessionTest, EveryPictureTakesItsStartButOnlyAStartSignalsIsAFax)
{
    writePhasingLines();
    engine.setValue("lineCount", 200);
    int64_t time = 1700000000;
    for (const char *begunBy : {"Start", "free run", "full picture"}) {
        SCOPED_TRACE(begunBy);
        engine.setText("begunBy", begunBy);
        engine.setValue("startTime", double(time += 600));
        tick();
        EXPECT_EQ(session.fax().startTime, double(time) + 2082844800.0);
        EXPECT_FALSE(session.fax().phasing.faxHasStarted);
        engine.setValue("savedReadyTime", double(time + 300));
        tick();
        EXPECT_TRUE(imageFiles().isEmpty()) << "no fax";
    }
    engine.setText("begunBy", "start signal");
    engine.setValue("startTime", double(time += 600));
    tick();
    EXPECT_TRUE(session.fax().phasing.faxHasStarted);
    tickUntilPhased();
    engine.setValue("savedReadyTime", double(time + 300));
    tick();
    EXPECT_EQ(imageFiles().size(), 1) << "the fax";
}

// A start and a finish read in one tick belong to one fax, which the engine
// decoded whole while nothing polled it: it is phased, then saved.
TEST_F(ReceptionSessionTest, AStartAndAFinishInOneTickAreOneFaxPhasedBeforeItIsSaved)
{
    writePhasingLines();
    engine.setValue("lineCount", 200);
    engine.setValue("startTime", 1700000000);
    engine.setValue("savedReadyTime", 1700000300);
    tick();
    ASSERT_TRUE(session.fax().phasing.faxHasStarted);
    tickUntilPhased();
    EXPECT_TRUE(imageFiles().isEmpty()) << "not saved while phasing";
    EXPECT_EQ(session.fax().offset, kPhasedOffset);
    tick();
    EXPECT_EQ(imageFiles().size(), 1) << "saved in the tick after phasing";
}

// A recording decodes far faster than the window polls, and a busy machine
// may not poll for seconds: the engine can have decoded a whole fax, phasing
// lines and all, by the tick after its start was read. Its finished time is
// not even read until phasing has examined its phasing lines, so it is saved
// with the phased offset.
TEST_F(ReceptionSessionTest, AFaxDecodedWholeBetweenTwoTicksIsSavedOnlyOncePhased)
{
    writePhasingLines();
    engine.setValue("startTime", 1700000000);
    tick();
    ASSERT_TRUE(session.fax().phasing.faxHasStarted);

    engine.setValue("lineCount", 200);
    engine.setValue("savedReadyTime", 1700000300);
    engine.clearCalls();
    int ticks = 0;
    while (session.fax().phasing.faxHasStarted && ticks < 20) {
        tick();
        ++ticks;
    }
    ASSERT_FALSE(session.fax().phasing.faxHasStarted) << "phasing ends";
    EXPECT_EQ(ticks, 9) << "lines 1 to 8 pass one a tick, the rest in the ninth";
    EXPECT_TRUE(engine.callsNamed("GetFaxSavedReadyTime").isEmpty()) << "not read while phasing";
    EXPECT_TRUE(imageFiles().isEmpty());
    EXPECT_EQ(session.fax().offset, kPhasedOffset);

    engine.clearCalls();
    tick();
    EXPECT_EQ(imageFiles().size(), 1) << "saved in the tick after phasing";
    EXPECT_TRUE(engine.callsNamed("SetFaxSettings").isEmpty()) << "with the offset phasing left";
}

TEST_F(ReceptionSessionTest, PhasingOwesTheWindowARepaintOfTheWholePicture)
{
    writePhasingLines();
    engine.setValue("startTime", 1700000000);
    tick();
    engine.setValue("lineCount", 46);
    bool owed = false;
    for (int tickCount = 0; tickCount < 9; ++tickCount)
        owed = tick().phaseCorrected || owed;
    EXPECT_TRUE(owed);
    EXPECT_EQ(engine.callsNamed("SetFaxSettings").back(),
              QStringLiteral("SetFaxSettings(%1, 0, 0, 1, 0, 1.01519)").arg(kPhasedOffset));
    EXPECT_FALSE(tick().phaseCorrected) << "nothing more once phased";
}

TEST_F(ReceptionSessionTest, SatellitePicturesAreNeverPhased)
{
    settings.receive.faxType = rv::kFaxTypeSatellite;
    engine.setValue("startTime", 1700000000);
    tick();
    engine.setValue("lineCount", 40);
    const rv::ReceptionView view = tick();
    EXPECT_TRUE(view.title.contains("Phasing Line: 40"));
    EXPECT_EQ(session.fax().phasing.lastPhasedLine, 0);
    EXPECT_TRUE(engine.callsNamed("SetFaxSettings").isEmpty());
}

TEST_F(ReceptionSessionTest, StartAndStop)
{
    session.start(); // a fax picture: the positions are kept, with no satellite start taken
    session.satellite().takePosition({.distance = 2, .elevation = 1});
    ASSERT_EQ(session.satellite().track().size(), 1u);
    settings.receive.faxType = rv::kFaxTypeSatellite;
    engine.clearCalls();
    const double before = double(QDateTime::currentSecsSinceEpoch()) + 2082844800.0;

    const rv::ReceptionView view = session.start();
    EXPECT_TRUE(view.scrollToTop);
    EXPECT_TRUE(view.repaintPicture);
    EXPECT_TRUE(session.receptionStarted());
    EXPECT_EQ(session.satellite().autoStartState(), 1);
    EXPECT_TRUE(session.satellite().track().empty()) << "a satellite pass starts with an empty track";
    EXPECT_NEAR(session.satellite().receptionStart(), before - 2082844800.0, 2.0);
    EXPECT_GE(session.fax().startTime, before);
    EXPECT_LE(session.fax().startTime, before + 2);

    session.stop();
    EXPECT_FALSE(session.receptionStarted());
    EXPECT_EQ(session.satellite().autoStartState(), 0);
    EXPECT_EQ(engine.calls(), QStringList({"DoFaxStart()", "DoFaxStop()"}));
}

TEST_F(ReceptionSessionTest, SatelliteStartsSavesAndStopsByElevationInItsTick)
{
    settings.receive.faxType = rv::kFaxTypeSatellite;
    settings.satellite.startElevation = 5;
    settings.satellite.stopElevation = 3;
    engine.setValue("lineCount", 40);
    engine.setValue("recordPolls", 0);
    QStringList perTick;
    for (double elevation : {4.9, 5.0, 3.0, 2.9}) {
        session.satellite().takePosition({.distance = 2000, .elevation = elevation});
        engine.clearCalls();
        tick();
        QStringList commands = engine.callsNamed("DoFaxStart") + engine.callsNamed("DoFaxStop");
        if (!imageFiles().isEmpty())
            commands.prepend("saved");
        perTick << commands.join('+');
    }
    EXPECT_EQ(perTick, (QStringList{"", "DoFaxStart()", "", "saved+DoFaxStop()"}));
    EXPECT_EQ(session.satellite().autoStartState(), 0);
}

TEST_F(ReceptionSessionTest, SavingFollowsTheSettings)
{
    rv::LogbookRecord sked;
    sked.callsign = "NMF";
    sked.station = "Boston";
    sked.country = "USA";
    session.rememberBroadcastForLogging(sked);
    settings.schedule.logFromSchedule = true;
    logbook.openLogbookStore();
    const rv::ReceptionView nothingYet = session.saveNow();
    ASSERT_EQ(nothingYet.messages.size(), 1) << "Save pressed before any picture says why nothing was saved";
    EXPECT_TRUE(nothingYet.messages[0].contains("no picture has been received"))
        << nothingYet.messages[0].toStdString();
    EXPECT_TRUE(imageFiles().isEmpty());
    engine.setValue("lineCount", 100);
    tick();

    settings.receive.autoSave = false;
    const rv::ReceptionView gated = session.saveNow();
    ASSERT_EQ(gated.messages.size(), 1) << "Save pressed with Auto Save off says why nothing was saved";
    EXPECT_TRUE(gated.messages[0].contains("\"Auto Save\" are ticked")) << gated.messages[0].toStdString();
    EXPECT_TRUE(imageFiles().isEmpty()) << "Auto Save off";
    EXPECT_EQ(logbook.numberOfDatabaseRows(), 2) << "both logged all the same";

    settings.receive.autoSave = true;
    settings.saving.copyToClipboard = true;
    const rv::ReceptionView view = session.saveNow();
    EXPECT_EQ(imageFiles(), QStringList{"20240305-070409-8038.1.png"});
    EXPECT_EQ(view.clipboard.size(), QSize(1810, 100)) << "for the clipboard, as set";

    settings.saving.saveDirectory = QStringLiteral("/proc"); // a folder that takes no new file
    const rv::ReceptionView failed = session.saveNow();
    ASSERT_EQ(failed.messages.size(), 1);
    EXPECT_TRUE(failed.messages[0].contains("in the logbook without its picture")) << failed.messages[0].toStdString();
}

// Start pressed or Free Run on, with Auto and Auto Save: the picture begun
// before the start signal is not saved when the signal ends it; the fax that
// follows is.
TEST_F(ReceptionSessionTest, APictureBegunWithoutAStartSignalIsNotSaved)
{
    for (const char *how : {"Start", "Free Run"}) {
        if (QByteArray(how) == "Start") {
            session.start();
        } else {
            settings.receive.freeRun = true;
            session.applyFaxSettings();
        }
        engine.setValue("lineCount", 21);
        engine.setValue("savedReadyTime", 1700000000);
        tick();
        EXPECT_TRUE(imageFiles().isEmpty()) << how;

        engine.setValue("startTime", 1700000010);
        engine.setValue("lineCount", 300);
        tick();
        tickUntilPhased();
        engine.setValue("savedReadyTime", 1700000600);
        tick();
        EXPECT_EQ(imageFiles(), QStringList{"20231114-222320-8038.1.png"}) << how << ": the fax is saved";
        EXPECT_EQ(QImageReader(images() + "/" + imageFiles().value(0)).size(), QSize(1810, 300)) << how;
        QFile::remove(images() + "/" + imageFiles().value(0));
    }
}

// A picture that fills the bitmap is saved with Auto and Auto Save whatever
// began it (Start, Free Run, satellite reception), as the engine goes on
// into the next picture; what a start signal ends short of that is not.
TEST_F(ReceptionSessionTest, AFullPictureIsSavedWhateverBeganIt)
{
    struct Case {
        const char *how;
        int faxType;
        bool freeRun;
        bool pressStart;
    };
    for (const Case &c : {Case{"Start", 0, false, true}, Case{"Free Run", 0, true, false},
                          Case{"satellite", rv::kFaxTypeSatellite, false, true}}) {
        settings.receive.faxType = c.faxType;
        settings.receive.freeRun = c.freeRun;
        session.applyFaxSettings();
        if (c.pressStart)
            session.start();
        engine.setValue("lineCount", 3999);
        engine.setValue("savedReadyTime", 1700000000);
        tick();
        EXPECT_TRUE(imageFiles().isEmpty()) << c.how << ": short of full";
        engine.setValue("lineCount", rv::ReceiveBuffers::kBitmapHeight);
        engine.setValue("savedReadyTime", 1700002000);
        tick();
        ASSERT_EQ(imageFiles().size(), 1) << c.how;
        EXPECT_EQ(QImageReader(images() + "/" + imageFiles().value(0)).size(),
                  QSize(1810, rv::ReceiveBuffers::kBitmapHeight))
            << c.how;
        for (const QString &file : imageFiles())
            QFile::remove(images() + "/" + file);
    }
}

// With Auto Log, a picture saved as it finishes is logged from its start to
// its finish, and keeps the name its finish gives it. Its start is that of
// its start signal, or of Start pressed, else the finish of the picture
// before, which reception went on from; with none of them, its finish.
TEST_F(ReceptionSessionTest, AFinishedPictureIsLoggedFromItsStartToItsFinish)
{
    rv::LogbookRecord sked;
    sked.callsign = "NMF";
    session.rememberBroadcastForLogging(sked);
    settings.schedule.logFromSchedule = true;
    logbook.openLogbookStore();
    const auto finish = [this](int64_t lines, int64_t finished) {
        engine.setValue("lineCount", lines);
        tick();
        tickUntilPhased();
        engine.setValue("savedReadyTime", finished);
        tick();
    };
    const auto logged = [this] {
        QStringList times;
        for (const auto &entry : logbook.logEntriesFrom(0, rv::kAllEntries))
            times << entry->timestamp + " to " + entry->timestampEnd;
        return times;
    };

    // Nothing known of the first picture's start: Free Run without Auto.
    settings.receive.autoMode = false;
    settings.receive.freeRun = true;
    session.applyFaxSettings();
    finish(rv::ReceiveBuffers::kBitmapHeight, 1700000000);
    // Reception goes on into the next picture.
    finish(rv::ReceiveBuffers::kBitmapHeight, 1700002000);
    // A fax begun by its start signal, in Auto mode.
    settings.receive.autoMode = true;
    settings.receive.freeRun = false;
    session.applyFaxSettings();
    engine.setValue("startTime", 1700002210);
    finish(300, 1700002800);
    EXPECT_EQ(logged(),
              (QStringList{"2023-11-14 22:13:20 to 2023-11-14 22:13:20", "2023-11-14 22:13:20 to 2023-11-14 22:46:40",
                           "2023-11-14 22:50:10 to 2023-11-14 23:00:00"}));
    EXPECT_EQ(imageFiles(), QStringList{"20231114-230000-8038.1.png"}) << "named by its finish";

    // Start pressed, and the picture it began fills the bitmap.
    const QDateTime pressed = QDateTime::currentDateTimeUtc();
    session.start();
    finish(rv::ReceiveBuffers::kBitmapHeight, pressed.addSecs(2000).toSecsSinceEpoch());
    const QString start = logged().value(3).left(19);
    EXPECT_GE(start, rv::LogbookStore::timestampText(pressed));
    EXPECT_LE(start, rv::LogbookStore::timestampText(QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(logged().value(3).mid(23), rv::LogbookStore::timestampText(pressed.addSecs(2000)));
}

// The engine may write a fax's last rows between the tick's line count and
// its report that the fax is finished: the picture saved holds them.
TEST_F(ReceptionSessionTest, AFinishedFaxIsSavedWithTheRowsWrittenUntilItsFinish)
{
    engine.setValue("startTime", 1700000010);
    engine.setValue("lineCount", 299);
    tick();
    tickUntilPhased();
    engine.setValue("savedReadyTime", 1700000600);
    engine.setValue("lineCountAtFinish", 300);
    tick();
    ASSERT_EQ(imageFiles().size(), 1);
    EXPECT_EQ(QImageReader(images() + "/" + imageFiles().value(0)).size(), QSize(1810, 300));
}

// A file's decoding stopped (or a picture begun anew) while its fax was being
// phased: no more phasing lines come, so the title no longer says "Phasing"
// for good; it says what the engine does.
TEST_F(ReceptionSessionTest, PhasingEndsWhenItsFaxCanHaveNoMorePhasingLines)
{
    struct Case {
        const char *what;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"the file stopped", [this] { session.audioFile().stop(); }},
        {"Stop pressed", [this] { session.stop(); }},
        {"Start pressed", [this] { session.start(); }},
        {"a new picture", [this] { engine.setValue("lineCount", 0); }},
    };
    engine.setText("message", "Start tone detected, receiving");
    for (const Case &c : cases) {
        engine.setValue("lineCount", 0);
        engine.setValue("startTime", 1700000000);
        session.audioFile().handedOver(kFileHandedOver);
        engine.setValue("progress", 12);
        EXPECT_TRUE(tick().title.contains("Phasing Line: 0")) << c.what;
        engine.setValue("lineCount", 12);
        for (int ticks = 0; ticks < 12; ++ticks)
            tick();
        ASSERT_TRUE(session.fax().phasing.faxHasStarted) << c.what << ": line 12, waiting for more";

        c.step();
        engine.setValue("progress", 0);
        const QString title = tick().title;
        EXPECT_FALSE(session.fax().phasing.faxHasStarted) << c.what;
        EXPECT_FALSE(title.contains("Phasing")) << c.what << ": " << title.toStdString();
        EXPECT_TRUE(title.startsWith("Korvane ZO Rivadur Evu   Start tone detected, receiving Line: ")) << c.what;
    }
}

// A saved satellite picture carries the positions reported since its start,
// from the true UTC start of the pass; a picture not written gets nothing.
TEST_F(ReceptionSessionTest, SavedSatelliteImageCarriesItsTrack)
{
    session.start(); // a fax reception: no satellite start
    session.satellite().takePosition({1, 1, 1, 1, 1, 1});
    ASSERT_EQ(session.satellite().track().size(), 1u);
    session.satellite().startTrack();
    EXPECT_NEAR(session.satellite().receptionStart(), double(std::time(nullptr)), 2.0) << "true UTC seconds";
    EXPECT_TRUE(session.satellite().track().empty());

    session.satellite().takePosition({1500, 20.5, 50.25, 8.5, 840, 1700000001});
    session.satellite().takePosition({1400, 25.5, 49.25, 8.0, 840, 1700000002});

    const QString path = dir.filePath("2026-12-12-151500.png");
    {
        QFile image(path);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("PNG image data");
    }
    ASSERT_TRUE(session.satellite().appendTrack(path));
    const auto trailer = rv::readPositionTrailer(path).trailer;
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->startTime, uint32_t(session.satellite().receptionStart()));
    EXPECT_EQ(trailer->positions,
              (std::vector<rv::SatellitePosition>{{1500, 20.5, 50.25, 8.5, 840, 1700000001},
                                                  {1400, 25.5, 49.25, 8.0, 840, 1700000002}}));

    const QString unsaved = dir.filePath("unsaved.png");
    EXPECT_FALSE(session.satellite().appendTrack(unsaved));
    EXPECT_FALSE(QFile::exists(unsaved));
}

// The status line of satellite mode while a fax is phased, once a recorded
// file is done, and while saved images are viewed.
TEST_F(ReceptionSessionTest, TheStatusTitleOfSatelliteModeFilesAndSavedImages)
{
    engine.setText("message", "Receiving 120 LPM");
    settings.receive.faxType = rv::kFaxTypeSatellite;
    engine.setValue("startTime", 1700000000);
    tick();
    ASSERT_TRUE(session.fax().phasing.faxHasStarted);
    session.satellite().takePosition({980, 12.5, 5.5, -12.25, 850, 77});
    engine.setValue("lineCount", 30);
    EXPECT_EQ(tick().title, "Korvane ZO Rivadur Evu   Phasing Line: 30 980 km 12.5 deg +05.50 -012.25 850 77");
    EXPECT_EQ(session.fax().phasing.lastPhasedLine, 0) << "satellite pictures are not phased";

    engine.setValue("lineCount", 120);
    session.audioFile().handedOver(kFileHandedOver);
    const rv::ReceptionView fileDone = tick();
    EXPECT_FALSE(session.audioFile().decoding()) << "a progress of 0 means the file is done";
    EXPECT_EQ(fileDone.title,
              "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120 980 km 12.5 deg +05.50 -012.25 850 77")
        << "past the phasing lines the picture is received";

    const rv::ReceptionView viewing =
        session.tick({.spectrumColumns = 246, .savedImageCount = 3, .savedImageIndex = 1});
    EXPECT_EQ(viewing.title, "Viewing image 2 of 3 980 km 12.5 deg +05.50 -012.25 850 77");
}
