/*
 * Tests WavReader and WavFile::inspect, which open a WAV recording, sort it into a Status and turn
 * its first channel into 16-bit mono samples, read a block at a time. Files are built in memory
 * with the WavFixtures helpers and written into a FixtureFolder. readWhole then reads each one,
 * gathering every block and the final status. The cases cover size and rate limits, each accepted
 * sample format, channel selection, chunk layouts, the status of each refused kind of file, and
 * reading across block boundaries, including a file cut short while it is open.
 */
#include "WavFixtures.h"

#include "reception/WavFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <vector>

using rv::WavFile;
using rv::WavRecording;
using Status = rv::WavRecording::Status;

namespace {

// Sample bytes of the given length, padding after a known beginning.
QByteArray padded(QByteArray start, int length, char fill = '\x80')
{
    // With a fill, resize pads a short start, but it cuts a start longer than length.
    start.resize(length, fill);
    return start;
}

// Little-endian samples of `bits` bits, each value given as a 64-bit integer (PCM) or double (float).
QByteArray pcmBytes(int bits, std::initializer_list<int64_t> values)
{
    QByteArray bytes;
    for (int64_t v : values)
        bytes += littleEndianBytes(qint64(v)).first(bits / 8);
    return bytes;
}

QByteArray floatBytes(int bits, std::initializer_list<double> values)
{
    QByteArray bytes;
    for (double v : values)
        bytes += bits == 32 ? littleEndianBytes(float(v)) : littleEndianBytes(v);
    return bytes;
}

// What the reader makes of a file: its status and header, and every sample
// it reads, block after block.
struct WholeRead {
    Status status = Status::Missing;
    rv::WavHeader header;
    std::vector<int16_t> samples;
    int blocks = 0;
    size_t largestBlock = 0;

    int64_t sampleCount() const { return int64_t(samples.size()); }
};

WholeRead readWhole(const QString &path)
{
    rv::WavReader reader(path);
    WholeRead read;
    std::vector<int16_t> block;
    // Stops on a false return or an empty block; the status is read afterwards, so a read that
    // failed midway is reported.
    while (reader.next(block) && !block.empty()) {
        read.samples.insert(read.samples.end(), block.begin(), block.end());
        read.largestBlock = std::max(read.largestBlock, block.size());
        ++read.blocks;
    }
    read.status = reader.recording().status;
    read.header = reader.recording().header;
    return read;
}

// The first samples of a recording read.
std::vector<int16_t> firstSamples(const WholeRead &read, size_t count)
{
    return std::vector<int16_t>(read.samples.begin(),
                                read.samples.begin() + qsizetype(std::min(count, read.samples.size())));
}

// A mono file of these samples, long enough to be read.
QByteArray monoFile(const QByteArray &format, const QByteArray &samples)
{
    // Repeats the samples until the data alone passes 1000 bytes: four bytes of 8-bit samples
    // become 251 copies, 1004 bytes, so no case is refused as too short.
    return riffFile({{"fmt ", format}, {"data", samples.repeated(1000 / samples.size() + 1)}});
}

} // namespace

TEST(WavFile, FileSizeLimits)
{
    FixtureFolder folder;
    struct Case {
        const char *name;
        int fileBytes;
        Status expected;
        int64_t samples;
    } cases[] = {
        {"truncated header", 30, Status::TooShort, 0},
        {"999 bytes", 999, Status::TooShort, 0},
        {"1000 bytes", 1000, Status::Ready, 478},
    };
    for (const Case &c : cases) {
        // A 44-byte header plus 956 zero bytes is cut to each size. At 1000 bytes all 956 data
        // bytes remain, giving 478 16-bit samples, while 999 bytes falls one short of the limit.
        const QByteArray bytes = wavBytes(1, 11025, 16, QByteArray(1000 - 44, '\0')).left(c.fileBytes);
        const WholeRead read = readWhole(folder.write(c.name, bytes));
        EXPECT_EQ(read.status, c.expected) << c.name;
        EXPECT_EQ(read.sampleCount(), c.samples) << c.name;
    }
    // A missing path, a folder and an empty path all read as Missing.
    EXPECT_EQ(readWhole(folder.dir.filePath("absent.wav")).status, Status::Missing);
    EXPECT_EQ(readWhole(folder.dir.path()).status, Status::Missing) << "a folder is no file";
    EXPECT_EQ(readWhole(QString()).status, Status::Missing);
}

// A recording is read a block at a time, so its length sets no limit: a
// file of over a gibibyte of samples opens without a sample read.
TEST(WavFile, ARecordingOfAnyLengthOpensWithoutReadingItsSamples)
{
    FixtureFolder folder;
    const qint64 dataBytes = (qint64(1) << 31) + 2;
    QByteArray bytes = wavBytes(1, 11025, 16, QByteArray(2000, '\0'));
    // Offset 40 holds the data size in the canonical 44-byte header: 2^31 + 2 bytes, more than a
    // signed 32-bit count holds, giving 1073741825 samples.
    qToLittleEndian(quint32(dataBytes), bytes.data() + 40);
    const QString path = folder.write("huge.wav", bytes);
    ASSERT_TRUE(QFile(path).resize(44 + dataBytes)); // sparse: takes no disk space
    rv::WavReader reader(path);
    EXPECT_EQ(reader.recording().status, Status::Ready);
    EXPECT_EQ(reader.recording().sampleCount(), dataBytes / 2);
    EXPECT_EQ(reader.samplesRead(), 0);
    std::vector<int16_t> block;
    ASSERT_TRUE(reader.next(block));
    // The first block is full: kBlockBytes of 16-bit mono data gives kBlockBytes / 2 samples.
    EXPECT_EQ(qint64(block.size()), rv::WavReader::kBlockBytes / 2);

    // The same bytes as 32-bit samples are half as many 16-bit ones.
    qToLittleEndian(quint16(4), bytes.data() + 32);
    // Offset 32 holds the block align and 34 the bits per sample, so the same data now holds
    // 4-byte frames.
    qToLittleEndian(quint16(32), bytes.data() + 34);
    folder.write("huge.wav", bytes);
    QFile(path).resize(44 + dataBytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const WavRecording inspected = WavFile::inspect(file);
    EXPECT_EQ(inspected.status, Status::Ready);
    EXPECT_EQ(inspected.header.frameCount(), dataBytes / 4);
}

TEST(WavFile, RatesOutsideTheDecodableRangeAreRefusedWithTheirHeader)
{
    FixtureFolder folder;
    const QByteArray samples(2000, '\0');
    // Rates from 2000 to 384000 inclusive are accepted, as the second loop shows. 4000000000 fits
    // a uint32 but not an int32, yet the header still keeps it unchanged.
    for (uint32_t rate : {0u, 1999u, 384001u, 4000000000u}) {
        const WholeRead read = readWhole(folder.write("rate.wav", wavBytes(2, rate, 8, samples)));
        EXPECT_EQ(read.status, Status::RateOutOfRange) << rate;
        EXPECT_EQ(read.header.sampleRate, int64_t(rate));
        EXPECT_EQ(read.header.numChannels, 2);
        EXPECT_EQ(read.header.bitsPerSample, 8);
        EXPECT_TRUE(read.samples.empty());
    }
    for (uint32_t rate : {2000u, 384000u})
        EXPECT_EQ(readWhole(folder.write("rate.wav", wavBytes(1, rate, 16, samples))).status, Status::Ready) << rate;
}

TEST(WavFile, EverySampleFormatBecomesSixteenBitMono)
{
    FixtureFolder folder;
    // 8-bit samples are unsigned around 0x80 and scaled by 255: 0x00 gives (0 - 128) * 255 =
    // -32640, 0xff gives 127 * 255 = 32385, and 0x81 gives 255.
    const std::vector<int16_t> eightBit = {0, -32640, 32385, 255};
    // Wider PCM keeps its top 16 bits with the sign: 0x123456 and 0x12345678 both give 0x1234, and
    // 0x0000ff drops to 0.
    const std::vector<int16_t> wide = {0, 32767, -32768, 0x1234, -1};
    // Floats are scaled by 32767 and clamped: 0.5 gives 16383.5, rounded to 16384; 7.5 and -7.5
    // clamp to the ends; NaN gives 0.
    const std::vector<int16_t> real = {0, 32767, -32767, 16384, 32767, -32767, 0};
    struct Case {
        const char *name;
        QByteArray format;
        QByteArray samples;
        std::vector<int16_t> expected;
    } cases[] = {
        {"8-bit", formatChunk(1, 1, 8000, 8), QByteArray("\x80\x00\xff\x81", 4), eightBit},
        {"16-bit", formatChunk(1, 1, 8000, 16), pcmBytes(16, {0, 32767, -32768, 0x1234, -1}), wide},
        {"24-bit", formatChunk(1, 1, 8000, 24), pcmBytes(24, {0x0000ff, 0x7fffff, -0x800000, 0x123456, -1}), wide},
        {"32-bit", formatChunk(1, 1, 8000, 32), pcmBytes(32, {0x0000ffff, 0x7fffffff, -0x80000000LL, 0x12345678, -1}),
         wide},
        {"32-bit float", formatChunk(3, 1, 8000, 32), floatBytes(32, {0, 1, -1, 0.5, 7.5, -7.5, std::nan("")}), real},
        {"64-bit float", formatChunk(3, 1, 8000, 64), floatBytes(64, {0, 1, -1, 0.5, 7.5, -7.5, std::nan("")}), real},
        {"extensible 24-bit", extensibleFormatChunk(1, 1, 8000, 24),
         pcmBytes(24, {0x0000ff, 0x7fffff, -0x800000, 0x123456, -1}), wide},
        {"extensible float", extensibleFormatChunk(3, 1, 8000, 32),
         floatBytes(32, {0, 1, -1, 0.5, 7.5, -7.5, std::nan("")}), real},
    };
    for (const Case &c : cases) {
        const WholeRead read = readWhole(folder.write("format.wav", monoFile(c.format, c.samples)));
        ASSERT_EQ(read.status, Status::Ready) << c.name;
        EXPECT_EQ(firstSamples(read, c.expected.size()), c.expected) << c.name;
        EXPECT_EQ(read.header.sampleRate, 8000) << c.name;
    }
}

TEST(WavFile, OfSeveralChannelsTheFirstIsKept)
{
    FixtureFolder folder;
    struct Case {
        const char *name;
        int channels;
        int bits;
        QByteArray frames;
        std::vector<int16_t> expected;
    } cases[] = {
        {"16-bit stereo", 2, 16, int16Bytes({100, -1, -200, -2, 300, -3}), {100, -200, 300}},
        {"8-bit stereo", 2, 8, QByteArray("\xff\x00\x00\xff", 4), {32385, -32640}},
        {"three channels", 3, 16, int16Bytes({7, 8, 9, -7, -8, -9}), {7, -7}},
        {"24-bit six channels", 6, 24, pcmBytes(24, {0x100, 1, 2, 3, 4, 5, -0x100, 1, 2, 3, 4, 5}), {1, -1}},
    };
    for (const Case &c : cases) {
        // Frames repeat until the data passes 1000 bytes. In 8-bit stereo the first channel keeps
        // 0xff then 0x00, which is 32385 and -32640, and in six channels 0x100 keeps only its top
        // 16 bits, 1.
        const QByteArray bytes = c.frames.repeated(1000 / c.frames.size() + 1);
        const WholeRead read = readWhole(folder.write("channels.wav", wavBytes(c.channels, 11025, c.bits, bytes)));
        ASSERT_EQ(read.status, Status::Ready) << c.name;
        // One sample per frame: 16-bit stereo repeats its 12-byte frames 84 times, so 1008 bytes
        // at 4 bytes a frame give 252 samples.
        EXPECT_EQ(read.sampleCount(), bytes.size() / (c.channels * c.bits / 8)) << c.name;
        EXPECT_EQ(firstSamples(read, c.expected.size()), c.expected) << c.name;
    }
}

TEST(WavFile, OnlyTheDataChunkIsDecoded)
{
    FixtureFolder folder;
    // 600 samples in 1200 bytes, starting 1, 2, 3, so reading from a wrong offset shows in the
    // first four.
    const QByteArray samples = int16Bytes({1, 2, 3}).repeated(200);
    const QByteArray format = formatChunk(1, 1, 11025, 16);
    struct Case {
        const char *name;
        QByteArray file;
        int64_t samples;
    } cases[] = {
        {"chunks of odd size before the format and the data",
         riffFile({{"LIST", "INFOx"}, {"fmt ", format}, {"fact", "abc"}, {"data", samples}}), 600},
        {"a chunk after the data", riffFile({{"fmt ", format}, {"data", samples}, {"LIST", QByteArray(500, 'L')}}),
         600},
        {"the format after the data", riffFile({{"data", samples}, {"fmt ", format}}), 600},
        {"a longer format chunk", riffFile({{"fmt ", format + QByteArray(2, '\0')}, {"data", samples}}), 600},
        {"an odd byte at the end of the data", riffFile({{"fmt ", format}, {"data", samples + 'x'}}), 600},
        {"a recording cut short", riffFile({{"fmt ", format}, {"data", samples}}).chopped(101), 549},
    };
    // Odd-sized chunks, a format chunk after the data and a longer format chunk all still yield
    // 600 samples. A trailing odd byte adds none, and chopping 101 bytes leaves 1099 data bytes,
    // which is 549 whole samples.
    for (const Case &c : cases) {
        const WholeRead read = readWhole(folder.write("chunks.wav", c.file));
        ASSERT_EQ(read.status, Status::Ready) << c.name;
        EXPECT_EQ(read.sampleCount(), c.samples) << c.name;
        EXPECT_EQ(firstSamples(read, 4), (std::vector<int16_t>{1, 2, 3, 1})) << c.name;
    }
}

TEST(WavFile, FilesThatCannotBeDecodedSayWhatTheyAreNot)
{
    FixtureFolder folder;
    const QByteArray samples(2000, '\0');
    const QByteArray pcm = formatChunk(1, 1, 11025, 16);
    struct Case {
        const char *name;
        QByteArray file;
        Status expected;
    } cases[] = {
        {"PNG picture", padded("\x89PNG\r\n\x1a\n", 2000, '\0'), Status::NotWav},
        {"FLAC recording", padded("fLaC\x00\x00\x00\x22", 2000, '\0'), Status::NotWav},
        {"RIFF of another form", riffFile({{"avih", samples}}, "AVI "), Status::NotWav},
        {"ADPCM", riffFile({{"fmt ", formatChunk(2, 1, 11025, 4)}, {"data", samples}}), Status::Compressed},
        {"mu-law", riffFile({{"fmt ", formatChunk(7, 1, 8000, 8)}, {"data", samples}}), Status::Compressed},
        {"MP3", riffFile({{"fmt ", formatChunk(0x55, 2, 44100, 0)}, {"data", samples}}), Status::Compressed},
        {"extensible of an unknown kind",
         riffFile({{"fmt ", extensibleFormatChunk(1, 1, 8000, 16, QByteArray(14, '\x42'))}, {"data", samples}}),
         Status::Compressed},
        {"12-bit PCM", riffFile({{"fmt ", formatChunk(1, 1, 8000, 12)}, {"data", samples}}), Status::UnsupportedFormat},
        {"16-bit float", riffFile({{"fmt ", formatChunk(3, 1, 8000, 16)}, {"data", samples}}),
         Status::UnsupportedFormat},
        {"no format chunk", riffFile({{"data", samples}}), Status::Damaged},
        {"short format chunk", riffFile({{"fmt ", pcm.first(14)}, {"data", samples}}), Status::Damaged},
        {"no channels", riffFile({{"fmt ", formatChunk(1, 0, 8000, 16)}, {"data", samples}}), Status::Damaged},
        {"no data chunk", riffFile({{"fmt ", pcm}, {"LIST", samples}}), Status::NoAudio},
        {"empty data chunk", riffFile({{"fmt ", pcm}, {"data", ""}, {"LIST", samples}}), Status::NoAudio},
    };
    // The case names give the kinds. Other file types and other RIFF forms are NotWav, and other
    // encodings or an unknown extensible sub-format are Compressed. An unhandled width is
    // UnsupportedFormat, and a missing or short format chunk, or no channels, is Damaged. A
    // missing or empty data chunk is NoAudio even when other chunks follow, and none of these
    // files yields a sample.
    for (const Case &c : cases) {
        const WholeRead read = readWhole(folder.write("refused.wav", c.file));
        EXPECT_EQ(read.status, c.expected) << c.name;
        EXPECT_TRUE(read.samples.empty()) << c.name;
    }
}

// Samples cross the boundaries of the blocks they are read in unharmed.
TEST(WavFile, ALongFileIsReadBlockByBlock)
{
    FixtureFolder folder;
    // Each block holds kBlockBytes / 6 24-bit stereo frames, as largestBlock confirms, so three
    // full blocks plus 1001 frames take four blocks.
    const int64_t frames = 3 * rv::WavReader::kBlockBytes / 6 + 1001; // 24-bit stereo frames, 3.5 blocks
    QByteArray data;
    data.reserve(qsizetype(frames * 6));
    for (int64_t i = 0; i < frames; ++i)
        data += pcmBytes(24, {(i % 65536 - 32768) * 256, 0x7fffff});
    const QString path = folder.write("long.wav", wavBytes(2, 11025, 24, data));

    const WholeRead read = readWhole(path);
    ASSERT_EQ(read.status, Status::Ready);
    ASSERT_EQ(read.sampleCount(), frames);
    int64_t wrong = 0;
    for (int64_t i = 0; i < frames; ++i)
        wrong += read.samples[size_t(i)] != int16_t(i % 65536 - 32768) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(read.blocks, 4);
    EXPECT_EQ(int64_t(read.largestBlock), rv::WavReader::kBlockBytes / 6);

    // A file cut short while it is read says so.
    rv::WavReader cut(path);
    std::vector<int16_t> block;
    ASSERT_TRUE(cut.next(block));
    // The file shrinks to 1000 frames, fewer than the first block already read, so the next read
    // finds nothing left and reports Unreadable.
    ASSERT_TRUE(QFile(path).resize(44 + 6 * 1000));
    EXPECT_FALSE(cut.next(block));
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(cut.recording().status, Status::Unreadable);
}
