#pragma once

#include "reception/WavFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace rv {

class EngineClient;

// What handing a recorded file to the engine came to.
struct AudioFileHandover {
    bool handedOver = false;
    std::optional<WavHeader> header; // when the header was read
    QString message;                 // for the user; empty when there is nothing to tell
};

// The recorded file the receive window has handed to the engine.
struct AudioFileDecoding {
    bool active = false;             // from the handover until the engine reports it done or it is stopped
    std::optional<WavHeader> header; // of the last file whose header could be read
};

// Decoding of recorded WAV files by the engine: the file is read and
// converted to 16-bit mono, then handed over whole in one call (the engine
// takes one block, and copies it); the engine decodes it on its own thread
// and reports its progress.
//
// An object of the class reads the file on a worker thread, a chunk at a
// time into one block, and hands it over from there too (the engine's copy of
// a long recording takes a while), so that a long recording neither holds the
// user interface nor is held in memory more than once beside the engine's
// copy. Only the result comes back to the object's own thread.
class AudioFileDecoder : public QObject {
    Q_OBJECT
public:
    explicit AudioFileDecoder(EngineClient &engine, QObject *parent = nullptr);
    // Abandons a file still being read, waiting at most for its current chunk.
    ~AudioFileDecoder() override;

    // Starts reading the file; `finished` follows, on this object's thread,
    // once it has been handed over or refused. False (and nothing started)
    // while another file is still being read.
    bool start(const QString &path, int64_t mode);
    bool reading() const;
    // Abandons the file being read; `finished` follows with nothing handed over.
    void cancel();

    // Reads the file and hands it over on the calling thread. A missing file,
    // or one under the minimum size, is ignored without a message; any other
    // file that cannot be decoded gets a message and is not handed over.
    static AudioFileHandover decode(EngineClient &engine, const QString &path, int64_t mode);

    // The message for a file that is refused, or an empty string.
    static QString refusalMessage(const WavRecording &recording, const QString &path);

    // Progress in percent with one decimal; 0 once the engine has finished
    // (or is decoding no file).
    static double progressPercent(EngineClient &engine);
    // Abandons the file being decoded; what is decoded so far stays.
    static void stop(EngineClient &engine);

signals:
    void finished(const rv::AudioFileHandover &handover);

private:
    // Reads the file and hands its samples to the engine (their block is
    // freed on return), unless `cancel` is set first.
    static AudioFileHandover readAndHandOver(EngineClient &engine, const QString &path, int64_t mode,
                                             const std::atomic<bool> *cancel);

    EngineClient &m_engine;
    QFutureWatcher<AudioFileHandover> m_watcher;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

} // namespace rv
