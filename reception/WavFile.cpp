/*
 * Reads WAV headers and converts their samples to one 16-bit channel for the engine. inspect
 * checks the 12-byte RIFF header, findChunks walks the chunks to fill a WavHeader, and
 * formatProblem then returns the first check that fails. WavReader does this once when built and
 * seeks to the data. Each next call then reads and converts at most kBlockBytes, and m_framesRead
 * cuts the last block to the frames left. RecordingDialog gives the open dialog its filter and
 * folders.
 */
#include "reception/WavFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <new>

namespace rv {

namespace {

using Status = WavRecording::Status;
using Encoding = WavHeader::Encoding;

constexpr int64_t kFormatPcm = 1;
constexpr int64_t kFormatFloat = 3;
constexpr int64_t kFormatExtensible = 0xfffe;
constexpr qsizetype kPlainFormatBytes = 16;
// An extensible format chunk is 40 bytes long, enough to reach the sub-format that fills bytes 24
// to 39.
constexpr qsizetype kExtensibleFormatBytes = 40;
// Real files hold a handful of chunks; a damaged one is not walked for ever.
constexpr int kMaxChunks = 10000;
// The extensible header's sub-format is a GUID whose first two bytes are the
// format tag and whose rest is this.
constexpr QByteArrayView kSubFormatTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);

// Early failures pass no header, so the recording carries an empty one.
WavRecording withStatus(Status status, const WavHeader &header = {})
{
    WavRecording recording;
    recording.status = status;
    recording.header = header;
    return recording;
}

struct ChunkHeader {
    QByteArray id;
    quint32 size = 0;
};

// A chunk header is a 4-byte id and a little-endian 32-bit size. A short read returns false, which
// ends the chunk walk.
bool readChunkHeader(QIODevice &file, ChunkHeader &chunk)
{
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8)
        return false;
    chunk.id = bytes.first(4);
    chunk.size = qFromLittleEndian<quint32>(bytes.constData() + 4);
    return true;
}

// Fills the format fields from a format chunk's bytes; false when it is too short to be one.
bool parseFormat(const QByteArray &chunk, WavHeader &header)
{
    if (chunk.size() < kPlainFormatBytes)
        return false;
    // The fields sit at offsets 0 (tag), 2 (channels), 4 (rate) and 14 (bits), passing over byte
    // rate and block align.
    const auto *bytes = reinterpret_cast<const uchar *>(chunk.constData());
    header.formatCode = qFromLittleEndian<quint16>(bytes);
    header.numChannels = qFromLittleEndian<quint16>(bytes + 2);
    header.sampleRate = qFromLittleEndian<quint32>(bytes + 4);
    header.bitsPerSample = qFromLittleEndian<quint16>(bytes + 14);
    if (header.formatCode == kFormatExtensible) {
        // The real tag is read from the sub-format only when the 14 bytes after it match.
        // Otherwise the tag stays extensible, the encoding stays Other, and the file is reported
        // Compressed.
        const bool known = chunk.size() >= kExtensibleFormatBytes && chunk.sliced(26, 14) == kSubFormatTail;
        header.formatCode = known ? qFromLittleEndian<quint16>(bytes + 24) : kFormatExtensible;
    }
    if (header.formatCode == kFormatPcm)
        header.encoding = Encoding::Pcm;
    else if (header.formatCode == kFormatFloat)
        header.encoding = Encoding::Float;
    return true;
}

bool sampleWidthRead(const WavHeader &header)
{
    if (header.encoding == Encoding::Pcm)
        return header.bitsPerSample == 8 || header.bitsPerSample == 16 || header.bitsPerSample == 24 ||
            header.bitsPerSample == 32;
    return header.bitsPerSample == 32 || header.bitsPerSample == 64;
}

// Walks the chunks after the RIFF header to the format and data chunks.
Status findChunks(QIODevice &file, WavHeader &header)
{
    bool formatFound = false;
    bool dataFound = false;
    ChunkHeader chunk;
    // The walk ends once both chunks are found, after kMaxChunks headers, or when no full header
    // can be read.
    for (int n = 0; n < kMaxChunks && !(formatFound && dataFound) && readChunkHeader(file, chunk); ++n) {
        const qint64 start = file.pos();
        // Only the first format chunk and the first data chunk count; later repeats are skipped.
        if (chunk.id == "fmt " && !formatFound) {
            // At most 64 bytes are read, which covers the 40-byte extensible form. The seek below
            // still uses the chunk's full size.
            if (!parseFormat(file.read(qMin<qint64>(chunk.size, 64)), header))
                return Status::Damaged;
            formatFound = true;
        } else if (chunk.id == "data" && !dataFound) {
            header.dataOffset = start;
            // A recorder stopped early leaves a size beyond the file's end.
            header.dataBytes = std::min<qint64>(chunk.size, file.size() - start);
            dataFound = true;
        }
        // Chunks of odd size are followed by a padding byte.
        if (!file.seek(start + qint64(chunk.size) + (chunk.size & 1)))
            break;
    }
    // A missing format chunk is Damaged even when data was found.
    if (!formatFound)
        return Status::Damaged;
    return dataFound ? Status::Ready : Status::NoAudio;
}

// What stands in the way of decoding a file with this header, or Ready.
Status formatProblem(const WavHeader &header)
{
    // The checks run in this order, so a compressed file with zero channels still reports
    // Compressed.
    if (header.encoding == Encoding::Other)
        return Status::Compressed;
    if (!sampleWidthRead(header))
        return Status::UnsupportedFormat;
    if (header.numChannels < 1)
        return Status::Damaged;
    if (header.frameCount() < 1)
        return Status::NoAudio;
    if (!WavFile::rateAccepted(header.sampleRate))
        return Status::RateOutOfRange;
    return Status::Ready;
}

int16_t fromFloat(double value)
{
    if (std::isnan(value))
        return 0;
    // NaN becomes 0. Values are clamped, so -1 maps to -32767 (never -32768), and 0.5 rounds to
    // 16384.
    return int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

int16_t firstSample(const uint8_t *frame, const WavHeader &header)
{
    if (header.encoding == Encoding::Float)
        return header.bitsPerSample == 32 ? fromFloat(qFromLittleEndian<float>(frame))
                                          : fromFloat(qFromLittleEndian<double>(frame));
    switch (header.bitsPerSample) {
    case 8:
        // Unsigned bytes center on 128: 0 gives -32640, 128 gives 0 and 255 gives 32385.
        return int16_t((int(frame[0]) - 128) * 255);
    case 16:
        return qFromLittleEndian<qint16>(frame);
    default: // 24 or 32 bits: the top two bytes
        // The top two bytes of the first sample are used: bytes 1 and 2 for 24 bits, bytes 2 and 3
        // for 32 bits.
        return qFromLittleEndian<qint16>(frame + header.bitsPerSample / 8 - 2);
    }
}

} // namespace

bool WavFile::rateAccepted(int64_t sampleRate)
{
    return sampleRate >= kLowestRate && sampleRate <= kHighestRate;
}

WavRecording WavFile::inspect(QIODevice &file)
{
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.sliced(8) != "WAVE")
        return withStatus(Status::NotWav);
    WavHeader header;
    Status status = findChunks(file, header);
    if (status == Status::Ready)
        status = formatProblem(header);
    return withStatus(status, header);
}

void WavFile::convertFrames(std::span<const uint8_t> frames, const WavHeader &header, int16_t *out)
{
    const auto frameBytes = size_t(header.frameBytes());
    // A trailing partial frame is ignored. out must hold frames.size() / frameBytes samples.
    for (size_t at = 0; at + frameBytes <= frames.size(); at += frameBytes)
        *out++ = firstSample(frames.data() + at, header);
}

WavReader::WavReader(const QString &path) : m_file(path)
{
    const QFileInfo info(path);
    // A missing path or a non-file leaves the default status Missing.
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return;
    m_recording.fileBytes = info.size();
    if (info.size() < WavFile::kMinimumFileBytes) {
        m_recording.status = Status::TooShort;
        return;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_recording.status = Status::Unreadable;
        return;
    }
    const qint64 fileBytes = m_recording.fileBytes;
    // inspect replaces the whole recording, so the size read before is put back.
    m_recording = WavFile::inspect(m_file);
    m_recording.fileBytes = fileBytes;
    // The file is left at the first sample, where next starts reading.
    if (m_recording.status == Status::Ready && !m_file.seek(m_recording.header.dataOffset))
        m_recording.status = Status::Unreadable;
}

bool WavReader::next(std::vector<int16_t> &block)
{
    block.clear();
    if (m_recording.status != Status::Ready)
        return false;
    const WavHeader &header = m_recording.header;
    // Stereo 16-bit data has 4 bytes per frame, giving 262144 frames per block. With 1000 frames
    // left the block holds 1000. With none left it is empty, and next still returns true.
    const qint64 frames =
        std::min<qint64>(std::max<qint64>(1, kBlockBytes / header.frameBytes()), header.frameCount() - m_framesRead);
    const qint64 bytes = frames * header.frameBytes();
    // An allocation failure becomes the Unreadable status instead of an exception.
    try {
        m_bytes.resize(size_t(bytes));
        block.resize(size_t(frames));
    } catch (const std::bad_alloc &) {
        m_recording.status = Status::Unreadable;
        return false;
    }
    // A short read marks the recording Unreadable, so every later call returns false at once.
    if (bytes > 0 && m_file.read(reinterpret_cast<char *>(m_bytes.data()), bytes) != bytes) {
        block.clear();
        m_recording.status = Status::Unreadable;
        return false;
    }
    WavFile::convertFrames(m_bytes, header, block.data());
    m_framesRead += frames;
    return true;
}

QString RecordingDialog::fileTypes()
{
    return QStringLiteral("WAV recordings (*.wav);;All Files (*)");
}

QString RecordingDialog::startFolder(const QString &lastFolder)
{
    // An empty last folder, or one that is no longer a directory, falls back to the home folder.
    return !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder
                                                                  : QDir::toNativeSeparators(QDir::homePath());
}

QString RecordingDialog::folderOf(const QString &recording)
{
    return QDir::toNativeSeparators(QFileInfo(recording).absolutePath());
}

} // namespace rv
