#include "RecordingEngine.h"
#include "TestServices.h"
#include "WavFixtures.h"

#include "../receive/QuietDialogs.h"
#include "base/MenuCommands.h"
#include "receive/Window1.h"
#include "reception/AudioFileDecoder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using rv::AudioFileDecoder;

namespace {

// Answers the open-file dialog with a chosen path and records its title.
struct FileDialogs : QuietDialogs {
    QString answer;
    QStringList openPrompts;
    QString openFile(QWidget *, const QString &title, const QString &filter) override
    {
        openPrompts << title + "|" + filter;
        return answer;
    }
};

// The enabled state the window gives its own command for the item.
bool itemEnabled(const rv::Window1 &window, const char *name)
{
    return rv::MenuCommands::instance().command(&window, QLatin1String(name))->isEnabled();
}

// Runs the event loop until the window has read its file and handed it over.
bool handedOver(const rv::Window1 &window)
{
    return QTest::qWaitFor([&] { return !window.readingAudioFile(); }, 20000);
}

// The hand-over call without its sample address: "count, mode, rate".
QString handover(const RecordingEngine &engine)
{
    const QStringList calls = engine.callsNamed("FaxDecodeBlock");
    if (calls.size() != 1)
        return QStringLiteral("%1 calls").arg(calls.size());
    const QStringList args = calls[0].mid(15).chopped(1).split(", ");
    return args[0] + ", " + args[2] + ", " + args[3];
}

} // namespace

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

TEST(AudioFileDecoding, DecodeAndStopCommandsOfTheReceiveWindow)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::Window1 window{rv::WindowCreation{}, services.receiveWindow()};

    dialogs.answer = folder.write("fax.wav", wavBytes(1, 8000, 16, QByteArray(2000, '\0')));
    EXPECT_TRUE(window._FileDecodeAudioFile_Action());
    EXPECT_EQ(dialogs.openPrompts, QStringList{"Decode Audio File|"}) << "every file can be chosen";
    ASSERT_TRUE(handedOver(window));
    EXPECT_EQ(handover(engine), "1000, 0, 8000");
    EXPECT_TRUE(window.audioFile().active);
    ASSERT_TRUE(window.audioFile().header);
    EXPECT_EQ(window.audioFile().header->numChannels, 1);
    EXPECT_EQ(window.audioFile().header->sampleRate, 8000);
    EXPECT_EQ(window.audioFile().header->bitsPerSample, 16);

    window.Event_EnableMenuItems();
    EXPECT_FALSE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_TRUE(itemEnabled(window, "FileStopDecodingAudioFile"));

    engine.setValue("progress", 457);
    EXPECT_DOUBLE_EQ(window.session().DecodingFaxBlockStatus(), 45.7);

    EXPECT_TRUE(window._FileStopDecodingAudioFile_Action());
    EXPECT_EQ(engine.callsNamed("StopFaxDecodeBlock").size(), 1);
    EXPECT_FALSE(window.audioFile().active);
    EXPECT_TRUE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_FALSE(itemEnabled(window, "FileStopDecodingAudioFile"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(AudioFileDecoding, CancelledOrRefusedFilesLeaveTheWindowIdle)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::Window1 window{rv::WindowCreation{}, services.receiveWindow()};

    EXPECT_TRUE(window._FileDecodeAudioFile_Action()) << "a cancelled dialog is handled too";
    dialogs.answer = folder.write("short.wav", QByteArray(999, '\0'));
    window._FileDecodeAudioFile_Action();
    ASSERT_TRUE(handedOver(window));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "a short file is ignored quietly";

    dialogs.answer = folder.write("fast.wav", wavBytes(2, 400000, 16, QByteArray(2000, '\0')));
    window._FileDecodeAudioFile_Action();
    ASSERT_TRUE(handedOver(window));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("400000 Hz"));
    ASSERT_TRUE(window.audioFile().header);
    EXPECT_EQ(window.audioFile().header->sampleRate, 400000) << "the header read is kept";

    EXPECT_FALSE(window.audioFile().active);
    EXPECT_TRUE(engine.callsNamed("FaxDecodeBlock").isEmpty());
    window.Event_EnableMenuItems();
    EXPECT_TRUE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_FALSE(itemEnabled(window, "FileStopDecodingAudioFile"));
}

// A long recording is read off the user-interface thread: meanwhile the
// window says so in its title, offers Stop instead of Decode, and Stop
// abandons the reading, so nothing reaches the engine.
TEST(AudioFileDecoding, WhileAFileIsReadTheWindowSaysSoAndStopAbandonsIt)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::Window1 window{rv::WindowCreation{}, services.receiveWindow()};
    // 64 MiB of 32-bit float stereo: read and converted a chunk at a time.
    dialogs.answer = folder.write(
        "long.wav", riffFile({{"fmt ", formatChunk(3, 2, 12000, 32)}, {"data", QByteArray(64 << 20, '\0')}}));

    EXPECT_TRUE(window._FileDecodeAudioFile_Action());
    ASSERT_TRUE(window.readingAudioFile()) << "the command returns at once";
    window.Timer1_Action();
    EXPECT_TRUE(window.windowTitle().contains("Reading File")) << window.windowTitle().toStdString();
    window.Event_EnableMenuItems();
    EXPECT_FALSE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_TRUE(itemEnabled(window, "FileStopDecodingAudioFile"));

    EXPECT_TRUE(window._FileStopDecodingAudioFile_Action());
    ASSERT_TRUE(handedOver(window));
    EXPECT_TRUE(engine.callsNamed("FaxDecodeBlock").isEmpty());
    EXPECT_FALSE(window.audioFile().active);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    window.Event_EnableMenuItems();
    EXPECT_TRUE(itemEnabled(window, "FileDecodeAudioFile"));
}
