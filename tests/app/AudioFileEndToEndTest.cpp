// The program decodes a recording that holds two faxes: the real receive
// window with the real decoding engine, driven through the Decode Audio File
// command, saves both pictures under their timestamped names and logs both
// receptions.
#include "Controls.h"
#include "EngineSession.h"
#include "FaxSynth.h"
#include "WindowCommands.h"

#include "QtPrinters.h"
#include "QuietDialogs.h"
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "receive/ReceiveWindow.h"
#include "reception/AudioFileDecoder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kSampleRate = 11025;
constexpr int kPhasingLines = 60;
constexpr int kPictureRows = 160;
constexpr int kColumns = 1810;
// Progress of the recording at the end of the first fax's picture (its stop
// signal begins 117 s into the 266 s recording), and at the second fax's
// start signal (135 s in).
constexpr double kFirstPictureEndPercent = 43.0;
constexpr double kSecondStartPercent = 50.0;
// How long the window stays busy, not polling the engine, once the engine
// is past the first picture: longer than the engine waits for a caller that
// has never asked for a finished fax.
constexpr int kBusyMilliseconds = 6000;

// Answers the open-file dialog with the recording.
struct RecordingDialogs : QuietDialogs {
    QString recording;
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return recording; }
};

faxsynth::Picture mirrored(faxsynth::Picture picture)
{
    for (int y = 0; y < picture.height; ++y)
        std::reverse(picture.grey.begin() + y * picture.width, picture.grey.begin() + (y + 1) * picture.width);
    return picture;
}

// Two transmissions one after the other, as one recording.
std::vector<int16_t> twoFaxes(const faxsynth::Picture &first, const faxsynth::Picture &second)
{
    faxsynth::FaxParams params;
    params.sampleRate = kSampleRate;
    params.phasingLines = kPhasingLines;
    params.snrDb = 30;
    std::vector<int16_t> samples = faxsynth::synthesizeFax(first, params);
    params.seed = 2;
    const std::vector<int16_t> next = faxsynth::synthesizeFax(second, params);
    samples.insert(samples.end(), next.begin(), next.end());
    return samples;
}

faxsynth::ReceivedFax greyRows(const QImage &image)
{
    faxsynth::ReceivedFax fax;
    fax.lineCount = image.height();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        fax.grey.insert(fax.grey.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    return fax;
}

int loggedReceptions()
{
    QSqlQuery query(::App().logbook().connection());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM Loggings")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// One saved image and the transmission whose picture it holds best.
struct SavedFax {
    QString name;
    QSize size;
    int source = -1;
    faxsynth::Alignment alignment;
};

// The program as a user runs it: logbook open, Auto and Auto Save ticked, an
// image folder set, a broadcast chosen for logging and its frequency shown;
// then Decode Audio File on a recording of two faxes, until decoding ends.
class AudioFileEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toUtf8());
        ::App().engine().useLibrary(QStringLiteral(DVD_LIBRARY_PATH));

        imageFolder = QDir(home.path()).filePath("images");
        ASSERT_TRUE(QDir().mkpath(imageFolder));
        rv::Settings &app = ::App().settings();
        app.saving.saveDirectory = imageFolder;
        app.receive.autoMode = true;
        app.receive.autoSave = true;
        app.saving.saveFormat = 1; // PNG: the saved pixels are the decoded ones
        app.schedule.logFromSchedule = true;
        ::App().openLogbookStore();
        ASSERT_EQ(loggedReceptions(), 0);

        dialogs.recording = QDir(home.path()).filePath("two-faxes.wav");
        ASSERT_TRUE(faxsynth::writeWav(dialogs.recording.toStdString(), twoFaxes(sources[0], sources[1]), kSampleRate));
    }

    // Decodes the recording; with `busyWindow` the window does not poll the
    // engine for a few seconds after the handover, as on a machine too busy
    // to run the window's timer.
    void decodeRecording(bool busyWindow = false)
    {
        rv::ReceiveWindow &window = ::App().receiveWindow();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(control<QCheckBox>(window, "autoModeBox")->isChecked());
        ASSERT_TRUE(control<QCheckBox>(window, "autoSaveBox")->isChecked());
        control<QLineEdit>(window, "frequencyField")->setText(QStringLiteral("8038.1"));
        rv::LogbookRecord broadcast;
        broadcast.callsign = QStringLiteral("NMF");
        broadcast.station = QStringLiteral("Boston");
        broadcast.country = QStringLiteral("USA");
        window.rememberBroadcastForLogging(broadcast);

        QObject::connect(&window, &QWidget::windowTitleChanged, [this](const QString &title) {
            if (title.contains(QLatin1String("  Decoding File: ")))
                progressTitles << title;
        });
        if (busyWindow) {
            runOut(window, "statusTimer"); // it has polled the engine, as it does from its start
            control<QTimer>(window, "statusTimer")->stop();
        }
        decodingBegan = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(rv::MainMenuBar::instance().choose(QStringLiteral("FileDecodeAudioFile")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.readingAudioFile(); }, 20000));
        // The Stop Decoding command is offered while the recording is decoded.
        const auto decoding = [&] {
            const WindowCommands commands(&window);
            commands.runEnablingPass();
            return commands.item(QStringLiteral("FileStopDecodingAudioFile"))->isEnabled();
        };
        ASSERT_TRUE(decoding());
        if (busyWindow) {
            // The engine waits for no start: it decodes the first fax whole
            // while the window is busy, and keeps it for the window.
            const auto progress = [] { return rv::AudioFileDecoder::progressPercent(::App().engine()); };
            EXPECT_TRUE(QTest::qWaitFor([&] { return progress() >= kFirstPictureEndPercent; }, 20000));
            QTest::qWait(kBusyMilliseconds);
            EXPECT_LT(progress(), kSecondStartPercent) << "the first fax waits until the window has read its finish";
            control<QTimer>(window, "statusTimer")->start();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !decoding(); }, 60000)) << "decoding ends";
        // A tick or two later the last fax is saved and the title leaves the decoding.
        const QDir folder(imageFolder);
        const auto savedImages = [&] { return folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return savedImages().size() == 2 && !window.windowTitle().contains(QLatin1String("Decoding File")); },
            10000))
            << "two faxes saved, the decoding gone from the title";
        finalTitle = window.windowTitle();
        for (const QString &file : savedImages())
            saved.push_back(savedFax(folder.filePath(file)));
    }

    SavedFax savedFax(const QString &path) const
    {
        SavedFax fax;
        fax.name = QFileInfo(path).fileName();
        const QImage image(path);
        fax.size = image.size();
        for (int i = 0; i < 2; ++i) {
            const faxsynth::Alignment alignment = faxsynth::alignWithSource(greyRows(image), sources[i], kPhasingLines);
            if (alignment.correlation > fax.alignment.correlation) {
                fax.alignment = alignment;
                fax.source = i;
            }
        }
        return fax;
    }

    QTemporaryDir home;
    QString imageFolder;
    RecordingDialogs dialogs;
    const faxsynth::Picture sources[2] = {faxsynth::testChart(kColumns, kPictureRows),
                                          mirrored(faxsynth::testChart(kColumns, kPictureRows))};
    QStringList progressTitles;
    QString finalTitle;
    QDateTime decodingBegan; // Decode Audio File chosen
    std::vector<SavedFax> saved;

    void expectPhased() const
    {
        // Phasing puts the end of the 90-column white pulse at the line start.
        constexpr int kPulseColumns = 90;
        for (const SavedFax &fax : saved) {
            EXPECT_GT(fax.alignment.correlation, 0.9) << fax.name.toStdString();
            const int pulseEnd = ((fax.alignment.pulseColumn + kPulseColumns) % kColumns + kColumns) % kColumns;
            EXPECT_LE(std::min(pulseEnd, kColumns - pulseEnd), 3)
                << fax.name.toStdString() << ": pulse ends at column " << pulseEnd;
        }
    }
};

} // namespace

TEST_F(AudioFileEndToEnd, BothFaxesAreSavedUnderTheirNamesAndLogged)
{
    decodeRecording();
    EXPECT_FALSE(progressTitles.isEmpty()) << "progress shows in the title";
    EXPECT_FALSE(finalTitle.contains(QLatin1String("Decoding File"))) << finalTitle.toStdString();
    EXPECT_TRUE(dialogs.messages.filter(QLatin1String("audio file")).isEmpty());

    ASSERT_EQ(saved.size(), 2u);
    const QRegularExpression name(QStringLiteral("^\\d{8}-\\d{6}-8038\\.1(-\\d+)?\\.png$"));
    std::vector<int> sourcesSeen;
    for (const SavedFax &fax : saved) {
        SCOPED_TRACE(fax.name.toStdString());
        EXPECT_TRUE(name.match(fax.name).hasMatch());
        EXPECT_EQ(fax.size.width(), kColumns);
        EXPECT_EQ(fax.size.height(), kPhasingLines + kPictureRows) << "every line a row";
        EXPECT_GT(fax.alignment.correlation, 0.9);
        sourcesSeen.push_back(fax.source);
    }
    std::sort(sourcesSeen.begin(), sourcesSeen.end());
    EXPECT_EQ(sourcesSeen, (std::vector<int>{0, 1})) << "each image holds one of the two transmissions";
    EXPECT_EQ(loggedReceptions(), 2);
}

// The engine decodes a recording more than a thousand times faster than it
// was sent, so a whole transmission can pass between two status ticks; its
// save must still wait until the window has phased it.
TEST_F(AudioFileEndToEnd, EveryFaxOfARecordingIsPhased)
{
    decodeRecording();
    ASSERT_EQ(saved.size(), 2u);
    expectPhased();
}

// Each fax's logbook entry runs from its start to its finish as the engine
// decoded them, not to the moment a busy window came to save it: its end is
// the time its picture is named by.
TEST_F(AudioFileEndToEnd, EachFaxIsLoggedFromItsStartToItsFinish)
{
    decodeRecording(/*busyWindow=*/true);
    ASSERT_EQ(saved.size(), 2u);
    const rv::LogbookRecords entries = ::App().logbook().logEntriesFrom(0, rv::kAllEntries);
    ASSERT_EQ(entries.size(), 2u);
    QString previousEnd = rv::LogbookStore::timestampText(decodingBegan);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(saved[i].name.toStdString());
        const QDateTime named = QDateTime::fromString(saved[i].name.left(15), QStringLiteral("yyyyMMdd-HHmmss"));
        EXPECT_EQ(entries[i]->timestampEnd, named.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_LE(previousEnd, entries[i]->timestamp);
        EXPECT_LE(entries[i]->timestamp, entries[i]->timestampEnd);
        previousEnd = entries[i]->timestampEnd;
    }
}

// A window that has not polled while the engine decoded a fax's start and
// phasing lines still phases that fax before saving it.
TEST_F(AudioFileEndToEnd, AFaxDecodedWhileTheWindowWasBusyIsPhased)
{
    decodeRecording(/*busyWindow=*/true);
    ASSERT_EQ(saved.size(), 2u);
    expectPhased();
}
