// The engine behind the C interface: owns the decoder and the buffers it was
// given, a worker thread that applies commands and settings and repaints the
// received rows a slice at a time (not on the caller's thread, and never for
// long under the decoder's lock), the file decoder and the level and spectrum
// meters. Every public call returns quickly and is safe in any state.
//
// A decoding thread (the file's, a live source's) applies the waiting
// requests and repaints a slice itself with every block it decodes: the
// decoder's lock is not fair, and a thread that decodes one block after
// another would hold the worker off until its audio ends.
//
// Requests wait in one bounded queue, in order. Settings coalesce: a setting
// replaces the same kind of setting that waits after the last command (the
// latest wins), so any number of settings calls takes a few entries; commands
// beyond the bound are refused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineConstants.h"
#include "FaxDecoder.h"
#include "FaxTimeLatches.h"
#include "FileDecoder.h"
#include "FrequencyAnalyzer.h"

namespace dvd {

enum class AudioSource { Live, File };

struct FaxSettingsTuple {
    int64_t offset = 0;
    int64_t faxType = 0;
    int64_t invert = 0;
    int64_t autoMode = 0;
    int64_t freeRun = 0;
    double slant = kRawPerColumn;
};

class Engine {
public:
    static Engine &instance();

    Engine();
    ~Engine();

    bool running() const { return !quit_.load(std::memory_order_acquire); }

    // Buffers.
    int64_t createBackgroundThread(void *rawLineBuffer);
    // The C interface's bitmap has kRows rows; the engine's own tests may give fewer.
    int64_t setBitmap(void *firstRow, int64_t rowBytes, int64_t pixelBytes, int64_t rows = kRows);

    // Commands and settings: checked here, applied in order by the worker.
    int64_t startFax();
    int64_t stopFax();
    int64_t clearScreen();
    int64_t setSettings(const FaxSettingsTuple &settings);
    int64_t setLpm(int64_t lpm);
    int64_t setFilter(int64_t length, double decay);

    // Polling.
    int64_t lineCount() const;
    int64_t message(char *text, size_t size) const;
    // Writes what began the picture, NUL-ended, into `begunBy` when given.
    int64_t takeStartTime(char *begunBy = nullptr, size_t size = 0);
    int64_t takeFinishedTime();
    int64_t spectrum(const SpectrumRequest &request, double *out);
    int64_t takeInputPeak();

    // The one way audio enters the decoder, for files and live sources alike.
    // Returns the samples taken: fewer (or 0) when a file waits for the
    // program to see a finished fax; live audio is always taken whole, and is
    // dropped while a file is being decoded.
    size_t pushSamples(const int16_t *samples, size_t count, double sampleRate, AudioSource source);

    // Recorded audio.
    int64_t decodeFile(int64_t sampleCount, const void *samples16, int64_t mode, int64_t sampleRate);
    int64_t startFileBlocks(int64_t totalSamples, int64_t mode, int64_t sampleRate);
    int64_t decodeFileBlock(int64_t sampleCount, const void *samples16);
    double fileProgress() const;
    int64_t stopFile();

    // Installs the satellite (fax type 2) line decoder.
    void setSatelliteDecoder(std::unique_ptr<SatelliteLineDecoder> decoder);

    // Live audio sources (sound devices, UDP audio) register how to stop
    // them; quit runs these first, after which no source may call in.
    void addShutdownStep(std::function<void()> step);

    // Stops every engine thread; afterwards every call is a harmless no-op.
    int64_t quit();

    static constexpr size_t kMaxQueuedCommands = 64;
    static constexpr int64_t kRepaintSliceRows = 64;
    // Repainted with every block of audio decoded, so that a repaint is done
    // within a few blocks whatever the worker gets of the lock.
    static constexpr int64_t kRepaintRowsPerBlock = 2 * kRepaintSliceRows;

private:
    using Command = std::function<void(FaxDecoder &)>;
    enum class RequestKind { Command, Settings, Lpm, Filter };
    struct Request {
        RequestKind kind;
        Command apply;
    };

    int64_t post(RequestKind kind, Command command);
    bool coalesce(RequestKind kind, Command &command);
    void ensureWorker();
    void workerLoop();
    void runCommandsLocked();
    bool flushFile();
    // Checks a recording's announcement and starts it; fileMutex_ is held.
    int64_t startFileLocked(const char *caller, int64_t totalSamples, int64_t mode, int64_t sampleRate);
    // Ends the recording being decoded before its end, with the fax under way
    // (unreported); fileMutex_ is held.
    void abandonFileLocked();
    void meterInput(const int16_t *samples, size_t count, double sampleRate);

    std::atomic<bool> quit_{false};
    FaxTimeLatches latches_;

    mutable std::mutex decoderMutex_; // guards decoder_
    std::unique_ptr<FaxDecoder> decoder_;
    double fileRate_ = 0.0;

    std::mutex commandMutex_; // guards requests_, repaintWanted_ and the worker's start
    std::condition_variable commandReady_;
    std::deque<Request> requests_;
    bool repaintWanted_ = false;
    uint64_t refusedCommands_ = 0;
    std::thread worker_;

    std::mutex shutdownMutex_;
    std::vector<std::function<void()>> shutdownSteps_;

    std::mutex fileMutex_; // serialises file hand-over and stop
    std::unique_ptr<FileDecoder> fileDecoder_;

    FrequencyAnalyzer spectrum_;
    std::atomic<int64_t> inputPeak_{0};
};

} // namespace dvd
