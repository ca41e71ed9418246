// The reception session with the real decoding engine, on synthesised
// recordings: what is saved and what the title says when the user presses
// Start or switches Free Run on before a fax arrives, and when a file's
// decoding is stopped.
#include "FaxSynth.h"

#include "base/Settings.h"
#include "logbook/LogbookStore.h"
#include "reception/EngineClient.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceptionSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kColumns = 1810;
constexpr int kPhasingLines = 40;
constexpr int kPictureRows = 120;

// A recorded file the engine has taken.
const rv::AudioFileHandover kFileHandedOver{.handedOver = true, .header = {}, .message = {}};

// A session on the real engine with Auto and Auto Save on and a folder of
// its own for the saved images, ticked as the window's timer ticks it.
class SessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.receive.autoMode = true;
        settings.receive.autoSave = true;
        settings.receive.linesPerMinute = 120;
        settings.saving.saveFormat = 1;
        settings.saving.saveDirectory = images();
        ASSERT_TRUE(QDir().mkpath(images()));
        session.attachBuffers(rv::ReceiveBuffers::process());
        session.attachBitmap(rv::ReceiveBuffers::process());
        session.applyStoredSettings();
    }
    void TearDown() override
    {
        engine.stopFaxDecodeBlock();
        engine.doFaxStop();
    }

    QString images() const { return dir.filePath("images"); }
    QStringList imageFiles() const { return QDir(images()).entryList(QDir::Files, QDir::Name); }
    QSize imageSize(const QString &name) const { return QImageReader(images() + "/" + name).size(); }

    // Noise, then a fax: the recording a user decodes after pressing Start.
    static std::vector<int16_t> noiseThenFax(double noiseSeconds)
    {
        faxsynth::FaxParams params;
        params.phasingLines = kPhasingLines;
        params.snrDb = 30.0;
        std::vector<int16_t> audio = faxsynth::synthesizeNoise(noiseSeconds, params.sampleRate, params.snrDb, 7);
        const std::vector<int16_t> fax = faxsynth::synthesizeFax(faxsynth::testChart(kColumns, kPictureRows), params);
        audio.insert(audio.end(), fax.begin(), fax.end());
        return audio;
    }

    void handOver(const std::vector<int16_t> &audio)
    {
        engine.faxDecodeBlock(int64_t(audio.size()), audio.data(), 0, 11025);
        session.audioFile().handedOver(kFileHandedOver);
    }

    // Decodes a WAV file as the program does: read and handed over a block at
    // a time, the handover taken by the session as it comes.
    void decodeWav(const QString &path) { ASSERT_TRUE(session.audioFile().decode(path, 0)); }

    // Ticks every 20 ms until `done` or a minute has passed; each title is kept.
    bool tickUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            const rv::ReceptionView view = session.tick({.spectrumColumns = 246});
            if (!view.title.isEmpty())
                titles << view.title;
            if (done())
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    bool decodingEnds()
    {
        return tickUntil([this] { return !session.audioFile().decoding(); });
    }

    QTemporaryDir dir;
    rv::Settings settings;
    rv::EngineClient engine{QStringLiteral(REAL_ENGINE_PATH)};
    rv::LogbookStore logbook{dir.filePath("data")};
    rv::ReceptionSession session{settings, engine, logbook};
    QStringList titles;
};

} // namespace

// Start pressed (or Free Run on) and then a fax: the lines before its start
// signal are no picture of their own; the fax is saved whole.
TEST_F(SessionEndToEnd, APictureBegunWithoutAStartSignalIsNotSavedButTheFaxThatFollowsIs)
{
    for (const char *how : {"Start", "Free Run"}) {
        SCOPED_TRACE(how);
        for (const QString &name : imageFiles())
            QFile::remove(images() + "/" + name);
        if (QByteArray(how) == "Start") {
            session.start();
        } else {
            settings.receive.freeRun = true;
            session.applyFaxSettings();
        }
        handOver(noiseThenFax(3.0));
        ASSERT_TRUE(decodingEnds());
        // The fax is the last picture of the recording: once it is saved,
        // anything saved before it is there too.
        ASSERT_TRUE(tickUntil([this] {
            const QStringList files = imageFiles();
            return std::any_of(files.begin(), files.end(), [this](const QString &name) {
                return imageSize(name).height() >= kPhasingLines + kPictureRows - 2;
            });
        }));
        ASSERT_EQ(imageFiles().size(), 1) << imageFiles().join(' ').toStdString();
        EXPECT_EQ(imageSize(imageFiles().front()).width(), kColumns);
        settings.receive.freeRun = false;
        session.applyFaxSettings();
        session.stop();
    }
}

// A recording decodes far faster than the title is written: the title says
// "Phasing" only while a fax's phasing lines arrive, then the engine's own
// words (receiving, a stop tone, waiting for a start), never "Phasing" for
// the rest of the fax.
TEST_F(SessionEndToEnd, TheTitleSaysPhasingOnlyWhilePhasingLinesArrive)
{
    handOver(noiseThenFax(3.0));
    ASSERT_TRUE(decodingEnds());
    ASSERT_TRUE(tickUntil([this] { return !session.fax().phasing.faxHasStarted; }));
    ASSERT_FALSE(titles.filter("Line: 1").isEmpty());
    for (const QString &title : titles) {
        const int64_t line = title.section(QStringLiteral("Line: "), 1).section(' ', 0, 0).toLongLong();
        if (line > 45) {
            EXPECT_FALSE(title.contains("Phasing")) << title.toStdString();
        }
    }
    EXPECT_TRUE(titles.back().contains("Stop tone received")) << titles.back().toStdString();
}

// Every line of a fax is a row of the image saved: a recording of two faxes
// (300 and 200 lines, phasing lines included), decoded from its WAV file
// with Auto and Auto Save on, saves two images of 300 and 200 rows.
TEST_F(SessionEndToEnd, EachFaxOfARecordingIsSavedWithEveryLine)
{
    const int faxLines[2] = {300, 200};
    faxsynth::FaxParams params;
    params.phasingLines = kPhasingLines;
    params.snrDb = 30.0;
    std::vector<int16_t> audio;
    for (int fax = 0; fax < 2; ++fax) {
        params.seed = uint32_t(1 + fax);
        const std::vector<int16_t> next =
            faxsynth::synthesizeFax(faxsynth::testChart(kColumns, faxLines[fax] - kPhasingLines), params);
        audio.insert(audio.end(), next.begin(), next.end());
    }
    const QString wav = dir.filePath("two-faxes.wav");
    ASSERT_TRUE(faxsynth::writeWav(wav.toStdString(), audio, 11025));

    decodeWav(wav);
    ASSERT_TRUE(tickUntil([this] { return session.audioFile().decoding(); })) << "handed over";
    ASSERT_TRUE(decodingEnds());
    ASSERT_TRUE(tickUntil([this] { return imageFiles().size() == 2; })) << imageFiles().join(' ').toStdString();
    std::vector<int> heights;
    for (const QString &name : imageFiles())
        heights.push_back(imageSize(name).height());
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<int>{faxLines[1], faxLines[0]}));
}
