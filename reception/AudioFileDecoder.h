#pragma once

#include "reception/WavFile.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace rv {

class EngineClient;

// What handing a recorded file to the engine came to.
struct AudioFileHandover {
    bool handedOver = false;
    std::optional<WavHeader> header; // when the header was read
    QString message;                 // for the user; empty when there is nothing to tell
};

// Decoding of recorded WAV files by the engine: the file is read and
// converted here, then handed over whole in one call; the engine decodes it
// on its own thread and reports its progress.
class AudioFileDecoder {
public:
    // Reads the file and hands its samples to the engine's FaxDecodeBlock,
    // `mode` passed on. A missing file, or one under the minimum size, is
    // ignored without a message; a file too large, with a rate out of range
    // or that cannot be read gets a message and is not handed over.
    static AudioFileHandover decode(EngineClient &engine, const QString &path, int64_t mode);

    // The message for a file that is refused, or an empty string.
    static QString refusalMessage(const WavRecording &recording, const QString &path);

    // Progress in percent with one decimal; 0 once the engine has finished
    // (or is decoding no file).
    static double progressPercent(EngineClient &engine);
    // Abandons the file being decoded; what is decoded so far stays.
    static void stop(EngineClient &engine);
};

} // namespace rv
