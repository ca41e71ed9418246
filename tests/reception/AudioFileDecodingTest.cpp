#include "RecordingEngine.h"
#include "WavFixtures.h"

#include "reception/AudioFileDecoder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using rv::AudioFileDecoder;

TEST(AudioFileDecoder, HandsTheWholeFileOverInOneCall)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString path = folder.write("fax.wav", wavBytes(2, 11025, 8, QByteArray(4000, '\x80')));
    const rv::AudioFileHandover result = AudioFileDecoder::decode(engine.client, path, 0);
    EXPECT_TRUE(result.handedOver);
    EXPECT_TRUE(result.message.isEmpty());
    ASSERT_TRUE(result.header.has_value());
    EXPECT_EQ(result.header->sampleRate, 11025);
    EXPECT_EQ(handover(engine), "2000, 0, 11025");
}

TEST(AudioFileDecoder, RefusedFilesReachNoEngine)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString shortFile = folder.write("short.wav", wavBytes(1, 11025, 16, QByteArray(956, '\0')).left(999));
    const QString slowFile = folder.write("slow.wav", wavBytes(1, 1999, 16, QByteArray(2000, '\0')));
    QByteArray hugeHeader = wavBytes(1, 11025, 16, QByteArray(2000, '\0'));
    qToLittleEndian(quint32(rv::WavFile::kMaximumSampleBytes + 2), hugeHeader.data() + 40);
    const QString hugeFile = folder.write("huge.wav", hugeHeader);
    QFile(hugeFile).resize(44 + rv::WavFile::kMaximumSampleBytes + 2);
    const QString png = folder.write("picture.wav", QByteArray("\x89PNG\r\n\x1a\n").leftJustified(2000, '\0'));
    const QString adpcm =
        folder.write("adpcm.wav", riffFile({{"fmt ", formatChunk(2, 1, 11025, 4)}, {"data", QByteArray(2000, 'a')}}));
    const QString twelveBit =
        folder.write("12bit.wav", riffFile({{"fmt ", formatChunk(1, 1, 11025, 12)}, {"data", QByteArray(2000, 'a')}}));
    const QString noData =
        folder.write("nodata.wav", riffFile({{"fmt ", formatChunk(1, 1, 11025, 16)}, {"LIST", QByteArray(2000, 'a')}}));
    const QString noFormat = folder.write("noformat.wav", riffFile({{"data", QByteArray(2000, 'a')}}));

    struct Case {
        QString path;
        const char *messagePart; // empty: refused without a message
    } cases[] = {
        {folder.dir.filePath("absent.wav"), ""},
        {shortFile, ""},
        {slowFile, "1999 Hz"},
        {hugeFile, "larger than 1 GB"},
        {png, "is not a WAV file."},
        {adpcm, "compressed WAV is not supported"},
        {twelveBit, "holds 12-bit PCM samples, which are not supported"},
        {noData, "holds no audio samples"},
        {noFormat, "format description is missing or damaged"},
    };
    for (const Case &c : cases) {
        const rv::AudioFileHandover result = AudioFileDecoder::decode(engine.client, c.path, 0);
        EXPECT_FALSE(result.handedOver) << c.path.toStdString();
        if (*c.messagePart)
            EXPECT_TRUE(result.message.contains(QLatin1String(c.messagePart))) << result.message.toStdString();
        else
            EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
    }
    EXPECT_TRUE(engine.callsNamed("FaxDecodeBlock").isEmpty());
}

// The file is read and handed over on a worker thread; the result comes back
// on the object's thread.
TEST(AudioFileDecoder, ReadsOffTheCallingThreadThenHandsOver)
{
    RecordingEngine engine;
    FixtureFolder folder;
    constexpr int kFrames = 2 << 20; // 16 MiB of 32-bit float stereo
    const QString path = folder.write(
        "fax.wav", riffFile({{"fmt ", formatChunk(3, 2, 12000, 32)}, {"data", QByteArray(8 * kFrames, '\0')}}));
    rv::AudioFileDecoder decoder(engine.client);
    QSignalSpy finished(&decoder, &rv::AudioFileDecoder::finished);
    int turns = 0; // of the event loop while the file is read
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, [&] { turns += decoder.reading() ? 1 : 0; });
    everyTurn.start(0);
    ASSERT_TRUE(decoder.start(path, 0));
    EXPECT_FALSE(decoder.start(path, 0)) << "one file at a time";
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_GT(turns, 0) << "the event loop went on while the file was read";
    const auto result = finished.at(0).at(0).value<rv::AudioFileHandover>();
    EXPECT_TRUE(result.handedOver);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.header->bitsPerSample, 32);
    EXPECT_EQ(handover(engine), QStringLiteral("%1, 0, 12000").arg(kFrames));
    EXPECT_FALSE(decoder.reading());

    const QString refused =
        folder.write("refused.wav", riffFile({{"fmt ", formatChunk(2, 1, 11025, 4)}, {"data", QByteArray(2000, 'a')}}));
    engine.clearCalls();
    ASSERT_TRUE(decoder.start(refused, 0));
    ASSERT_TRUE(finished.wait(10000));
    const auto refusal = finished.at(1).at(0).value<rv::AudioFileHandover>();
    EXPECT_FALSE(refusal.handedOver);
    EXPECT_TRUE(refusal.message.contains("compressed WAV is not supported"));
    EXPECT_TRUE(engine.callsNamed("FaxDecodeBlock").isEmpty());
}

TEST(AudioFileDecoder, ACancelledReadingEndsQuietly)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString path = folder.write("long.wav", wavBytes(1, 11025, 16, QByteArray(8 << 20, '\0')));
    rv::AudioFileDecoder decoder(engine.client);
    QSignalSpy finished(&decoder, &rv::AudioFileDecoder::finished);
    ASSERT_TRUE(decoder.start(path, 0));
    decoder.cancel();
    ASSERT_TRUE(finished.wait(10000));
    const auto result = finished.at(0).at(0).value<rv::AudioFileHandover>();
    if (!result.handedOver) { // reading may have finished before the cancel
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_TRUE(engine.callsNamed("FaxDecodeBlock").isEmpty());
    }

    ASSERT_TRUE(decoder.start(path, 0));
    // Destroying the decoder abandons the reading and waits for its thread.
}

TEST(AudioFileDecoder, ProgressIsTheEngineTenthsRoundedToOneDecimal)
{
    RecordingEngine engine;
    const std::pair<double, double> cases[] = {{523.6, 52.4}, {0.4, 0.0}, {0.5, 0.1}, {1000.0, 100.0}, {0.0, 0.0}};
    for (const auto &[tenths, percent] : cases) {
        engine.setValue("progress", tenths);
        EXPECT_DOUBLE_EQ(AudioFileDecoder::progressPercent(engine.client), percent) << tenths;
    }
}
