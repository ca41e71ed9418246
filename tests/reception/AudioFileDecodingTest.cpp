/*
 * Tests the WAV decoder that checks an audio file and then hands its samples to the decoding
 * engine block by block. The tests cover two paths: the synchronous static decode, and a decoder
 * object that reads on a worker thread and reports through its finished signal. A RecordingEngine
 * stands in for the engine. It logs every call as text and answers from values the test sets, such
 * as fullBlocks, refuseBlocks and progress. The tests check refusals, cancellation, a file cut
 * short during its handover, and the progress percentage.
 */
#include "RecordingEngine.h"
#include "WavFixtures.h"

#include "reception/AudioFileDecoder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using rv::AudioFileDecoder;

TEST(AudioFileDecoder, HandsTheFileOverBlockByBlock)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString small = folder.write("fax.wav", wavBytes(2, 11025, 8, QByteArray(4000, '\x80')));
    // The static decode runs the whole check and handover on the calling thread, so the result and
    // the engine's calls can be inspected right after it returns.
    const rv::AudioFileHandover result = AudioFileDecoder::decode(engine.client, small, 0);
    EXPECT_TRUE(result.handedOver);
    EXPECT_TRUE(result.message.isEmpty());
    ASSERT_TRUE(result.header.has_value());
    EXPECT_EQ(result.header->sampleRate, 11025);
    // The file holds 4000 bytes of 8-bit stereo, which is 4000 / 2 channels / 1 byte = 2000
    // frames, so the engine is told 2000 frames at 11025 Hz.
    EXPECT_EQ(handover(engine), "2000, 0, 11025");

    // 16-bit mono samples 1, 2, 3, ... over three and a half blocks, offered
    // again while the engine has no room for them.
    constexpr int64_t kSamples = 7 * rv::WavReader::kBlockBytes / 4;
    // Each sample takes two bytes, so the data is 7 * kBlockBytes / 2 bytes, which is three and a
    // half blocks.
    QByteArray data(qsizetype(2 * kSamples), '\0');
    for (int64_t i = 0; i < kSamples; ++i)
        qToLittleEndian(qint16(i % 1000 + 1), data.data() + 2 * i);
    const QString large = folder.write("long.wav", wavBytes(1, 8000, 16, data));
    engine.clearCalls();
    // The engine answers the first three offers as full, and the decoder must offer the same block
    // again until it is taken.
    engine.setValue("fullBlocks", 3);
    EXPECT_TRUE(AudioFileDecoder::decode(engine.client, large, 0).handedOver);
    EXPECT_EQ(handover(engine), QStringLiteral("%1, 0, 8000").arg(kSamples));
    const QStringList blocks = engine.callsNamed("FaxDecodeNextBlock");
    // There are four blocks of data (three full ones and the half block) plus the three offers
    // that were answered as full.
    ASSERT_EQ(blocks.size(), 4 + 3);
    qint64 sum = 0;
    for (int64_t i = 0; i < kSamples; ++i)
        sum += i % 1000 + 1;
    qint64 handedSum = 0;
    for (const QString &block : blocks) {
        // Each recorded call reads "FaxDecodeNextBlock(" (19 characters) then the arguments, then
        // ")". Dropping both ends leaves the arguments to split.
        const QStringList args = block.mid(19).chopped(1).split(", "); // count, sum, answer
        // Only offers answered "0" are counted, so a block offered again after a full answer adds
        // its sum once.
        handedSum += args[2] == "0" ? args[1].toLongLong() : 0;
    }
    EXPECT_EQ(handedSum, sum) << "every sample once, in its block";
    // A handover that runs to the end of the file never asks the engine to stop decoding.
    EXPECT_TRUE(engine.callsNamed("StopFaxDecodeBlock").isEmpty());
}

// The user stopped the decoding (the engine refuses further blocks): the
// rest of the file is not read.
TEST(AudioFileDecoder, ABlockRefusedEndsTheHandover)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString path =
        folder.write("long.wav", wavBytes(1, 8000, 16, QByteArray(qsizetype(3 * rv::WavReader::kBlockBytes), '\0')));
    // The engine refuses the first block, which the decoder takes as a stop rather than as an
    // error, so no message is set.
    engine.setValue("refuseBlocks", 1);
    const rv::AudioFileHandover result = AudioFileDecoder::decode(engine.client, path, 0);
    EXPECT_FALSE(result.handedOver);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(engine.callsNamed("FaxDecodeNextBlock").size(), 1);
}

TEST(AudioFileDecoder, RefusedFilesReachNoEngine)
{
    RecordingEngine engine;
    FixtureFolder folder;
    // The file is cut to 999 bytes, the size the expected message names.
    const QString shortFile = folder.write("short.wav", wavBytes(1, 11025, 16, QByteArray(956, '\0')).left(999));
    const QString slowFile = folder.write("slow.wav", wavBytes(1, 1999, 16, QByteArray(2000, '\0')));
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
        {shortFile, "is too short to hold a recording: it has 999 bytes"},
        {slowFile, "1999 Hz"},
        {png, "is not a WAV file."},
        {adpcm, "compressed WAV is not supported"},
        {twelveBit, "holds 12-bit PCM samples, which are not supported"},
        {noData, "holds no audio samples"},
        {noFormat, "format description is missing or damaged"},
    };
    // Every case must be refused. Where a message part is given, the message must also name the
    // file in native separators. The absent file must be refused with no message at all.
    for (const Case &c : cases) {
        const rv::AudioFileHandover result = AudioFileDecoder::decode(engine.client, c.path, 0);
        EXPECT_FALSE(result.handedOver) << c.path.toStdString();
        if (*c.messagePart) {
            EXPECT_TRUE(result.message.contains(QLatin1String(c.messagePart))) << result.message.toStdString();
            EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(c.path))) << "it names the file";
        } else {
            EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
        }
    }
    // No refused file may reach any engine decode call, not even the start of one.
    EXPECT_TRUE(engine.calls().filter("FaxDecode").isEmpty());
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
    // The object form keeps one file at a time and sends its result through finished on the
    // object's thread.
    rv::AudioFileDecoder decoder(engine.client);
    QSignalSpy finished(&decoder, &rv::AudioFileDecoder::finished);
    // The first block is offered (every 5 ms, some 10 s at most) until the
    // event loop has turned three times while the file is read.
    engine.setValue("fullBlocks", 2000);
    int turns = 0; // of the event loop while the file is read
    QTimer everyTurn;
    // A zero-interval timer fires once per turn of the event loop. Only turns taken while the file
    // is still being read are counted, and on the third the engine starts taking blocks.
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        if (decoder.reading() && ++turns == 3)
            engine.setValue("fullBlocks", 0);
    });
    everyTurn.start(0);
    ASSERT_TRUE(decoder.start(path, 0));
    // A second start is refused while a file is still in progress.
    EXPECT_FALSE(decoder.start(path, 0)) << "one file at a time";
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_GE(turns, 3) << "the event loop went on while the file was read";
    // The first finished report comes once the file is read and its first block is taken. The
    // remaining blocks are still being handed over, which is why handingOver is awaited next.
    const auto result = finished.at(0).at(0).value<rv::AudioFileHandover>();
    EXPECT_TRUE(result.handedOver);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.header->bitsPerSample, 32);
    EXPECT_FALSE(decoder.reading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !decoder.handingOver(); }, 20000)) << "the rest follows";
    // The handover is 2 << 20 = 2097152 frames at 8 bytes each (two 32-bit channels) at 12000 Hz.
    EXPECT_EQ(handover(engine), QStringLiteral("%1, 0, 12000").arg(kFrames));
    EXPECT_EQ(finished.size(), 1);

    const QString refused =
        folder.write("refused.wav", riffFile({{"fmt ", formatChunk(2, 1, 11025, 4)}, {"data", QByteArray(2000, 'a')}}));
    engine.clearCalls();
    // A decoder that has finished can start again. A refused file is still reported through
    // finished, now as its second emission.
    ASSERT_TRUE(decoder.start(refused, 0));
    ASSERT_TRUE(finished.wait(10000));
    const auto refusal = finished.at(1).at(0).value<rv::AudioFileHandover>();
    EXPECT_FALSE(refusal.handedOver);
    EXPECT_TRUE(refusal.message.contains("compressed WAV is not supported"));
    EXPECT_TRUE(engine.calls().filter("FaxDecode").isEmpty());
}

TEST(AudioFileDecoder, ACancelledReadingEndsQuietly)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString path = folder.write("long.wav", wavBytes(1, 11025, 16, QByteArray(8 << 20, '\0')));
    rv::AudioFileDecoder decoder(engine.client);
    QSignalSpy finished(&decoder, &rv::AudioFileDecoder::finished);
    engine.setValue("fullBlocks", 1e9); // the engine never has room for more than the first block
    ASSERT_TRUE(decoder.start(path, 0));
    // The decoder is cancelled straight after start, while the engine still answers full to the
    // first block.
    decoder.cancel();
    ASSERT_TRUE(finished.wait(10000));
    const auto result = finished.at(0).at(0).value<rv::AudioFileHandover>();
    EXPECT_FALSE(result.handedOver) << "a cancelled file reports nothing handed over";
    EXPECT_TRUE(result.message.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !decoder.handingOver(); }, 10000));
    // Had the engine begun on it, its decoding is stopped.
    const QStringList calls = engine.calls().filter("FaxDecode");
    // The engine may or may not have begun before the cancel, so the check only applies when it
    // did. If it did, its last decode call is the stop.
    if (!calls.isEmpty()) {
        EXPECT_TRUE(calls.last().startsWith("StopFaxDecodeBlock")) << calls.join(" ").toStdString();
    }

    // The decoder is left busy on purpose, so its destruction at the end of the test runs while a
    // handover is in progress.
    ASSERT_TRUE(decoder.start(path, 0));
    // Destroying the decoder abandons the handover and waits for its thread.
}

// A file that cannot be read to its end once its handover has begun: the
// engine's decoding is stopped and a second report says why.
TEST(AudioFileDecoder, AFileCutShortDuringItsHandoverIsReported)
{
    RecordingEngine engine;
    FixtureFolder folder;
    const QString path = folder.write("long.wav", wavBytes(1, 11025, 16, QByteArray(8 << 20, '\0')));
    rv::AudioFileDecoder decoder(engine.client);
    QSignalSpy finished(&decoder, &rv::AudioFileDecoder::finished);
    engine.setValue("fullBlocks", 1e9); // the first block is offered until the test lets it go
    ASSERT_TRUE(decoder.start(path, 0));
    // More than one offer means the first block has already been offered and answered full, so the
    // handover has begun before the file is shortened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.callsNamed("FaxDecodeNextBlock").size() > 1; }, 10000));
    // Cutting the file to 2000 bytes makes the later blocks unreadable after the first report has
    // gone out.
    ASSERT_TRUE(QFile(path).resize(2000));
    engine.setValue("fullBlocks", 0);
    // Two reports are expected. The first says the handover began, and the second says it failed
    // partway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 10000));
    EXPECT_TRUE(finished.at(0).at(0).value<rv::AudioFileHandover>().handedOver);
    const auto late = finished.at(1).at(0).value<rv::AudioFileHandover>();
    EXPECT_FALSE(late.handedOver);
    EXPECT_TRUE(late.message.contains("could not be read")) << late.message.toStdString();
    EXPECT_TRUE(late.message.contains(QDir::toNativeSeparators(path)));
    // Exactly one stop is sent to the engine for the failed handover.
    EXPECT_EQ(engine.callsNamed("StopFaxDecodeBlock").size(), 1);
}

TEST(AudioFileDecoder, ProgressIsTheEngineTenthsRoundedToOneDecimal)
{
    RecordingEngine engine;
    // The engine reports tenths of a percent. For example, 523.6 / 10 = 52.36, which rounds to
    // 52.4; 0.5 gives 0.05, which rounds up to 0.1; 0.4 gives 0.04, which rounds down to 0.0.
    const std::pair<double, double> cases[] = {{523.6, 52.4}, {0.4, 0.0}, {0.5, 0.1}, {1000.0, 100.0}, {0.0, 0.0}};
    for (const auto &[tenths, percent] : cases) {
        engine.setValue("progress", tenths);
        EXPECT_DOUBLE_EQ(AudioFileDecoder::progressPercent(engine.client), percent) << tenths;
    }
}
