#include "WavFixtures.h"

#include "reception/WavFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

using rv::WavFile;
using rv::WavRecording;
using Status = rv::WavRecording::Status;

namespace {

std::vector<int16_t> samplesOf(const WavRecording &recording)
{
    return std::vector<int16_t>(recording.samples(), recording.samples() + recording.sampleCount());
}

// Sample bytes of the given length, padding after a known beginning.
QByteArray padded(QByteArray start, int length)
{
    start.resize(length, '\x80');
    return start;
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
        const QByteArray bytes = wavBytes(1, 11025, 16, QByteArray(1000 - 44, '\0')).left(c.fileBytes);
        const WavRecording read = WavFile::read(folder.write(c.name, bytes));
        EXPECT_EQ(read.status, c.expected) << c.name;
        EXPECT_EQ(read.sampleCount(), c.samples) << c.name;
    }
    EXPECT_EQ(WavFile::read(folder.dir.filePath("absent.wav")).status, Status::Missing);
    EXPECT_EQ(WavFile::read(folder.dir.path()).status, Status::Missing) << "a folder is no file";
    EXPECT_EQ(WavFile::read(QString()).status, Status::Missing);
}

TEST(WavFile, OverOneGibibyteIsRefusedBeforeAnythingIsRead)
{
    FixtureFolder folder;
    const QString path = folder.write("huge.wav", wavBytes(1, 11025, 16, QByteArray(2000, '\0')));
    QFile file(path);
    ASSERT_TRUE(file.resize(WavFile::kMaximumFileBytes + 1)); // sparse: takes no disk space
    const WavRecording read = WavFile::read(path);
    EXPECT_EQ(read.status, Status::TooLarge);
    EXPECT_TRUE(read.block.empty());
    EXPECT_EQ(read.block.capacity(), 0u);
}

TEST(WavFile, RatesOutsideTheDecodableRangeAreRefusedWithTheirHeader)
{
    FixtureFolder folder;
    const QByteArray samples(2000, '\0');
    for (uint32_t rate : {0u, 1999u, 384001u, 4000000000u}) {
        const WavRecording read = WavFile::read(folder.write("rate.wav", wavBytes(2, rate, 8, samples)));
        EXPECT_EQ(read.status, Status::RateOutOfRange) << rate;
        EXPECT_EQ(read.header.sampleRate, int64_t(rate));
        EXPECT_EQ(read.header.numChannels, 2);
        EXPECT_EQ(read.header.bitsPerSample, 8);
        EXPECT_TRUE(read.block.empty());
    }
    for (uint32_t rate : {2000u, 384000u})
        EXPECT_EQ(WavFile::read(folder.write("rate.wav", wavBytes(1, rate, 16, samples))).status, Status::Ready)
            << rate;
}

TEST(WavFile, EightBitSamplesAreWidenedAroundSilence)
{
    FixtureFolder folder;
    const QByteArray bytes = padded(QByteArray("\x80\x00\xff\x81", 4), 1000);
    const WavRecording read = WavFile::read(folder.write("8bit.wav", wavBytes(1, 8000, 8, bytes)));
    ASSERT_EQ(read.status, Status::Ready);
    ASSERT_EQ(read.sampleCount(), 1000);
    const std::vector<int16_t> samples = samplesOf(read);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[1], -32640);
    EXPECT_EQ(samples[2], 32385);
    EXPECT_EQ(samples[3], 255);
    EXPECT_EQ(samples[999], 0);
}

TEST(WavFile, OfTwoChannelsTheLeftIsKept)
{
    FixtureFolder folder;
    QByteArray sixteen = int16Bytes({100, -1, -200, -2, 300, -3});
    sixteen.append(int16Bytes({7, -4}).repeated(250));
    const WavRecording stereo16 = WavFile::read(folder.write("s16.wav", wavBytes(2, 11025, 16, sixteen)));
    ASSERT_EQ(stereo16.status, Status::Ready);
    ASSERT_EQ(stereo16.sampleCount(), 253);
    const std::vector<int16_t> left = samplesOf(stereo16);
    EXPECT_EQ((std::vector<int16_t>(left.begin(), left.begin() + 4)), (std::vector<int16_t>{100, -200, 300, 7}));
    EXPECT_EQ(left.back(), 7);

    const QByteArray eight = padded(QByteArray("\xff\x00\x00\xff", 4), 1000);
    const WavRecording stereo8 = WavFile::read(folder.write("s8.wav", wavBytes(2, 11025, 8, eight)));
    ASSERT_EQ(stereo8.status, Status::Ready);
    ASSERT_EQ(stereo8.sampleCount(), 500);
    EXPECT_EQ(samplesOf(stereo8)[0], 32385);
    EXPECT_EQ(samplesOf(stereo8)[1], -32640);
}

TEST(WavFile, OtherLayoutsGoOverAsSixteenBitMono)
{
    FixtureFolder folder;
    struct Case {
        const char *name;
        int channels;
        int bits;
        int sampleBytes;
        int64_t samples;
    } cases[] = {
        {"24-bit mono as 16-bit", 1, 24, 1203, 601},
        {"three channels interleaved", 3, 16, 1200, 600},
        {"odd byte of 16-bit dropped", 1, 16, 1001, 500},
        {"16-bit stereo, an unfinished frame dropped", 2, 16, 1002, 250},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = wavBytes(c.channels, 11025, c.bits, QByteArray(c.sampleBytes, '\x01'));
        const WavRecording read = WavFile::read(folder.write("layout.wav", bytes));
        ASSERT_EQ(read.status, Status::Ready) << c.name;
        EXPECT_EQ(read.sampleCount(), c.samples) << c.name;
        EXPECT_EQ(samplesOf(read)[0], 0x0101) << c.name;
    }
}

TEST(WavFile, BytesAfterTheHeaderAreSamplesWhateverTheyHold)
{
    FixtureFolder folder;
    QByteArray bytes = wavBytes(1, 11025, 16, QByteArray("LIST\x04\x00\x00\x00", 8) + QByteArray(1000, '\0'));
    bytes.replace(0, 4, "JUNK");
    const WavRecording read = WavFile::read(folder.write("list.wav", bytes));
    ASSERT_EQ(read.status, Status::Ready);
    EXPECT_EQ(samplesOf(read)[0], int16_t('L' | ('I' << 8)));
    EXPECT_EQ(read.sampleCount(), 504);
}
