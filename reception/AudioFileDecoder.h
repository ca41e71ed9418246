#pragma once

#include "reception/WavFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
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

// Decoding of recorded WAV files by the engine: the file's header is read,
// then its samples are read, converted to 16-bit mono and handed over a
// block at a time as the engine takes them (it keeps only a few seconds of
// them waiting), so a recording of any length takes a few megabytes; the
// engine decodes them on its own thread and reports its progress.
//
// An object of the class reads and hands over the file on a worker thread,
// so that a long recording never holds the user interface. `finished` comes
// back to the object's own thread as soon as the engine has taken the first
// block, or the file was refused; the worker goes on handing over the rest.
// Should the file then fail to be read to its end, the engine's decoding is
// stopped and a second `finished` tells why.
class AudioFileDecoder : public QObject {
    Q_OBJECT
public:
    explicit AudioFileDecoder(EngineClient &engine, QObject *parent = nullptr);
    // Abandons a file still being handed over, waiting at most for its current block.
    ~AudioFileDecoder() override;

    // Starts reading the file, abandoning the rest of one still being handed
    // over; `finished` follows, on this object's thread. False (and nothing
    // started) while another file is still being read up to its handover.
    bool start(const QString &path, int64_t mode);
    // Between start() and the `finished` that tells the handover or refusal.
    bool reading() const { return m_reading; }
    // Whether the worker is still handing samples over.
    bool handingOver() const { return m_watcher.isRunning(); }
    // Abandons the file: nothing more is handed over, and a decoding that
    // had begun is stopped. A `finished` still owed follows with nothing handed over.
    void cancel();

    // Reads the file and hands all of it over on the calling thread. A
    // missing file is ignored without a message; any other file that cannot
    // be decoded gets a message and is not handed over.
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
    using Report = std::function<void(const AudioFileHandover &)>;
    // Reads the file and hands its samples over a block at a time until the
    // last or until `cancel` is set; `report` hears of the handover (or
    // refusal), and of a failure after it.
    static void handOver(EngineClient &engine, const QString &path, int64_t mode, const std::atomic<bool> *cancel,
                         const Report &report);

    EngineClient &m_engine;
    QFutureWatcher<void> m_watcher;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_reading = false;
};

} // namespace rv
