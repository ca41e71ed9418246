#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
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

// A recorded transmission read for decoding: its header, and its first
// channel as signed 16-bit samples, the engine's form.
struct WavRecording {
    enum class Status {
        Ready,             // samples hold the file's audio
        Missing,           // no such file
        TooShort,          // under kMinimumFileBytes, header included
        NotWav,            // not a RIFF file of WAVE form
        Damaged,           // no usable format chunk
        Compressed,        // a format other than PCM or floating point
        UnsupportedFormat, // PCM or floating point with a sample width not read here
        NoAudio,           // no data chunk, or not one whole frame in it
        TooLarge,          // more than kMaximumSampleBytes once converted
        RateOutOfRange,    // rate outside kLowestRate..kHighestRate
        Unreadable,        // the file could not be opened or read whole
        Cancelled,         // reading was abandoned on request
    };
    Status status = Status::Missing;
    WavHeader header;             // as far as it was read
    std::vector<int16_t> samples; // for Ready

    int64_t sampleCount() const { return int64_t(samples.size()); }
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
    // The most the converted samples may take: 2^29 samples, over three hours at 48000 Hz.
    static constexpr int64_t kMaximumSampleBytes = int64_t(1) << 30;
    static constexpr int64_t kLowestRate = 2000;
    static constexpr int64_t kHighestRate = 384000;
    // The samples are read and converted this many file bytes at a time.
    static constexpr qint64 kReadChunkBytes = qint64(1) << 20;

    // The header of a file, or why it cannot be decoded; no sample is read.
    // The size limits and the rate are checked here, before anything is allocated.
    static WavRecording inspect(QIODevice &file);
    // Inspects the file, then reads and converts its samples a chunk at a
    // time into the one block it returns. `cancel`, when given, is checked
    // between chunks; reading then stops with Cancelled.
    static WavRecording read(const QString &path, const std::atomic<bool> *cancel = nullptr);

    static bool rateAccepted(int64_t sampleRate);

    // Converts whole frames of the file's bytes to the first channel as
    // signed 16-bit samples, one to each frame, written to `out`. 8-bit
    // samples become (u - 128) x 255; 24 and 32-bit ones keep their top 16
    // bits; floating-point ones are scaled by 32767 and held within -1..1.
    static void convertFrames(std::span<const uint8_t> frames, const WavHeader &header, int16_t *out);
};

} // namespace rv
