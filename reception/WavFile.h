#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <span>
#include <vector>

class QIODevice;

namespace rv {

// What a WAV file's format and data chunks say, as far as decoding needs it.
struct WavHeader {
    enum class Encoding { Pcm, Float, Other };

    Encoding encoding = Encoding::Other;
    int64_t formatCode = 0; // the format tag (the sub-format's, for an extensible header)
    int64_t numChannels = 0;
    int64_t sampleRate = 0;    // Hz
    int64_t bitsPerSample = 0; // bits each sample takes in the file
    qint64 dataOffset = 0;     // where the samples begin in the file
    qint64 dataBytes = 0;      // bytes of whole frames from there

    int64_t frameBytes() const { return numChannels * bitsPerSample / 8; }
    int64_t frameCount() const { return frameBytes() > 0 ? dataBytes / frameBytes() : 0; }
};

// What a recorded transmission is, as far as decoding needs to know.
struct WavRecording {
    enum class Status {
        Ready,             // the samples can be read
        Missing,           // no such file
        TooShort,          // under kMinimumFileBytes, header included
        NotWav,            // not a RIFF file of WAVE form
        Damaged,           // no usable format chunk
        Compressed,        // a format other than PCM or floating point
        UnsupportedFormat, // PCM or floating point with a sample width not read here
        NoAudio,           // no data chunk, or not one whole frame in it
        RateOutOfRange,    // rate outside kLowestRate..kHighestRate
        Unreadable,        // the file could not be opened or read
    };
    Status status = Status::Missing;
    WavHeader header;     // as far as it was read
    qint64 fileBytes = 0; // the file's size, header included

    // One 16-bit sample for each frame: what the engine is handed.
    int64_t sampleCount() const { return header.frameCount(); }
};

// Reads WAV files: the RIFF chunks are walked to the format chunk (plain or
// extensible) and the data chunk, passing over any others ("LIST", "fact",
// ...) and their padding byte. Uncompressed PCM of 8 (unsigned, 128 is
// silence), 16, 24 or 32 bits and floating point of 32 or 64 bits are read;
// of several channels the first is kept. Everything else is refused with a
// status that says what the file is not.
class WavFile {
public:
    static constexpr int64_t kMinimumFileBytes = 1000;
    static constexpr int64_t kLowestRate = 2000;
    static constexpr int64_t kHighestRate = 384000;

    // The header of a file, or why it cannot be decoded; no sample is read.
    static WavRecording inspect(QIODevice &file);

    static bool rateAccepted(int64_t sampleRate);

    // Converts whole frames of the file's bytes to the first channel as
    // signed 16-bit samples, one to each frame, written to `out`. 8-bit
    // samples become (u - 128) x 255; 24 and 32-bit ones keep their top 16
    // bits; floating-point ones are scaled by 32767 and held within -1..1.
    static void convertFrames(std::span<const uint8_t> frames, const WavHeader &header, int16_t *out);
};

// Reads a WAV file's samples a block at a time, each converted to the
// engine's form, so that a recording of any length is never held whole.
class WavReader {
public:
    // The file's bytes read and converted at a time.
    static constexpr qint64 kBlockBytes = qint64(1) << 20;

    // Opens the file and reads its header; recording() says whether its
    // samples can be read.
    explicit WavReader(const QString &path);

    const WavRecording &recording() const { return m_recording; }
    // Converts the next block of the file's samples into `block` (at most
    // kBlockBytes of the file), empty once all are read. False, and the
    // status Unreadable, when the file could not be read.
    bool next(std::vector<int16_t> &block);
    // The samples read so far.
    int64_t samplesRead() const { return m_framesRead; }

private:
    WavRecording m_recording;
    QFile m_file;
    int64_t m_framesRead = 0;
    std::vector<uint8_t> m_bytes;
};

// The open dialog for recordings: WAV recordings offered first, starting in
// the folder the last recording came from while that folder is there, else
// in the home folder.
struct RecordingDialog {
    static QString fileTypes();
    static QString startFolder(const QString &lastFolder);
    // The native path of the folder a chosen recording is in.
    static QString folderOf(const QString &recording);
};

} // namespace rv
