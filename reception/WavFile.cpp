#include "reception/WavFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <new>

namespace rv {

static_assert(std::endian::native == std::endian::little,
              "the engine takes samples in the machine's order, converted here from the file's little-endian");

namespace {

using Status = WavRecording::Status;

// Widens unsigned 8-bit samples to signed 16-bit in the same block, from the
// last sample to the first, so that every byte is read before it is overwritten.
void widenEightBit(std::vector<uint8_t> &block)
{
    const size_t count = block.size();
    block.resize(count * 2);
    for (size_t n = count; n-- > 0;) {
        const auto wide = int16_t((int(block[n]) - 128) * 255);
        qToLittleEndian(wide, block.data() + 2 * n);
    }
}

// Keeps the first sample of every two-sample frame, compacting from the front.
void keepLeftChannel(std::vector<uint8_t> &block)
{
    const size_t frames = block.size() / 4;
    for (size_t i = 0; i < frames; ++i) {
        block[2 * i] = block[4 * i];
        block[2 * i + 1] = block[4 * i + 1];
    }
    block.resize(frames * 2);
}

WavRecording withStatus(Status status, const WavHeader &header = {})
{
    WavRecording recording;
    recording.status = status;
    recording.header = header;
    return recording;
}

} // namespace

WavHeader WavFile::parseHeader(std::span<const uint8_t> header44)
{
    WavHeader header;
    header.numChannels = qFromLittleEndian<quint16>(header44.data() + 22);
    header.sampleRate = qFromLittleEndian<quint32>(header44.data() + 24);
    header.bitsPerSample = qFromLittleEndian<quint16>(header44.data() + 34);
    return header;
}

bool WavFile::rateAccepted(int64_t sampleRate)
{
    return sampleRate >= kLowestRate && sampleRate <= kHighestRate;
}

void WavFile::convertToMono16(std::vector<uint8_t> &block, const WavHeader &header)
{
    if (header.bitsPerSample == 8)
        widenEightBit(block);
    if (header.numChannels == 2)
        keepLeftChannel(block);
    block.resize(block.size() & ~size_t(1));
}

WavRecording WavFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return withStatus(Status::Missing);
    const int64_t size = info.size();
    if (size < kMinimumFileBytes)
        return withStatus(Status::TooShort);
    if (size > kMaximumFileBytes)
        return withStatus(Status::TooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return withStatus(Status::Unreadable);
    uint8_t headerBytes[kHeaderBytes];
    if (file.read(reinterpret_cast<char *>(headerBytes), kHeaderBytes) != kHeaderBytes)
        return withStatus(Status::Unreadable);
    const WavHeader header = parseHeader(headerBytes);
    if (!rateAccepted(header.sampleRate))
        return withStatus(Status::RateOutOfRange, header);

    WavRecording recording = withStatus(Status::Ready, header);
    try {
        recording.block.resize(size_t(size - kHeaderBytes));
        const auto wanted = qint64(recording.block.size());
        if (file.read(reinterpret_cast<char *>(recording.block.data()), wanted) != wanted)
            return withStatus(Status::Unreadable, header);
        convertToMono16(recording.block, header);
    } catch (const std::bad_alloc &) {
        return withStatus(Status::Unreadable, header);
    }
    return recording;
}

} // namespace rv
