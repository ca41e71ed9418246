#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace rv {

// The three fields of a WAV file's canonical 44-byte header that decoding
// uses; everything else in the header is ignored.
struct WavHeader {
    int64_t numChannels = 0;   // bytes 22-23
    int64_t sampleRate = 0;    // bytes 24-27, Hz
    int64_t bitsPerSample = 0; // bytes 34-35
};

// A recorded transmission read for decoding: the header, and the samples as
// signed 16-bit mono in one block (converted in place from what the file holds).
struct WavRecording {
    enum class Status {
        Ready,          // samples hold the file's audio
        Missing,        // no such file
        TooShort,       // under kMinimumFileBytes, header included
        TooLarge,       // over kMaximumFileBytes
        RateOutOfRange, // header rate outside kLowestRate..kHighestRate
        Unreadable,     // the file could not be opened or read whole
    };
    Status status = Status::Missing;
    WavHeader header;           // valid from RateOutOfRange on, and for Ready
    std::vector<uint8_t> block; // the samples, native-endian int16, for Ready

    int64_t sampleCount() const { return int64_t(block.size() / 2); }
    const int16_t *samples() const { return reinterpret_cast<const int16_t *>(block.data()); }
};

// Reads WAV files as the decoder takes them: a canonical 44-byte header
// followed by the samples to the end of the file. No tag or chunk is checked
// or searched for. 8-bit samples are unsigned (128 is silence), any other
// width is taken as signed 16-bit little-endian; two channels keep the left
// one, any other count is taken as one channel.
class WavFile {
public:
    static constexpr int64_t kHeaderBytes = 44;
    static constexpr int64_t kMinimumFileBytes = 1000;
    static constexpr int64_t kMaximumFileBytes = int64_t(1) << 30;
    static constexpr int64_t kLowestRate = 2000;
    static constexpr int64_t kHighestRate = 384000;

    // The file's size is checked before anything is read or allocated, its
    // rate before the samples are read.
    static WavRecording read(const QString &path);

    static WavHeader parseHeader(std::span<const uint8_t> header44);
    static bool rateAccepted(int64_t sampleRate);

    // Converts the sample bytes of a file with that header, in place, to
    // signed 16-bit mono: 8-bit samples are widened to (u - 128) x 255, then
    // of two channels the left one is kept. An odd byte at the end is dropped.
    static void convertToMono16(std::vector<uint8_t> &block, const WavHeader &header);
};

} // namespace rv
