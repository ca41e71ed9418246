#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace rv {

// Raised at a call whose engine function (or the engine library itself)
// cannot be found.
class EngineFunctionNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's device listing as plain functions, which any thread may call
// for the rest of the process (the engine library is never closed).
struct SoundDeviceCalls {
    int64_t (*buildList)() = nullptr; // the device count
    int64_t (*deviceInfo)(int64_t index, void *info, void *name) = nullptr;
};

// The program's one client of the decoding engine library, which it loads
// at run time by its SONAME from the folders of the program's run path
// ($ORIGIN-relative, set by the build), which lead to the engine's private
// folder of the install layout. Every call looks its
// function up by name, so a missing function fails at its own call, not at
// start-up. The application object owns the client of the run and hands it by
// reference to what talks to the engine; a test points one at the recording
// stand-in engine. Calls that pass text or times through blocks take and
// return them typed; the others pass their arguments unchanged.
class EngineClient {
public:
    // Bytes of the blocks that status texts and times are read into.
    static constexpr int kTextBlockBytes = 1024;

    // The engine library of the install (or build) tree the program runs
    // from: its SONAME in the first folder of the program's search path
    // (its run path first) that holds it, else the bare SONAME.
    static QString defaultLibraryPath();

    // A client of the library at `libraryPath` (empty: the default library).
    explicit EngineClient(QString libraryPath = {});
    EngineClient(const EngineClient &) = delete;
    EngineClient &operator=(const EngineClient &) = delete;

    // Uses the library at `path` from the next call on (which has been handed
    // no buffers yet).
    void useLibrary(const QString &path);
    QString libraryPath() const;

    // The engine's decoding thread and its bitmap are set up once: a receive
    // window opened again later finds them in place and must not start a
    // second thread or hand the bitmap over again. Each answers whether this
    // call reached the engine.
    bool startDecodingOnce(uint8_t *rawLineBuffer);
    bool handBitmapOnce(uint8_t *firstRow, int64_t rowBytes, int64_t pixelBytes);

    int64_t createFaxBackgroundThread(void *rawLineBuffer);
    int64_t setFaxBitmap(void *firstRow, int64_t rowBytes, int64_t pixelBytes);
    int64_t doFaxStart();
    int64_t doFaxStop();
    int64_t clearTheFaxScreen();
    // Stops the engine's threads and its sound input (the engine's
    // QuitFaxStuff): 1 when a thread the sound system holds stayed behind.
    int64_t shutDown();
    // BuildSoundDeviceList and GetSoundDeviceInfo, resolved now, for a listing
    // off the user-interface thread (the sound system may take long to answer).
    SoundDeviceCalls soundDeviceCalls();
    int64_t startSoundInput(int64_t inputIndex);
    int64_t stopSoundInput();
    // One of SoundInputState's values (reception/SoundInputWatch.h).
    int64_t getSoundInputState();
    int64_t setAudioStreamingStatus(int64_t source, int64_t sampleRate);
    int64_t setInputGain(int64_t inputRow, double gain);
    int64_t setSoundOutputVolume(double volume);
    int64_t setFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode, int64_t freeRun,
                           double slant);
    int64_t setLpm(int64_t lpm);
    int64_t setFaxFilterValues(int64_t length, double decay);
    int64_t setAptSatelliteRange(double rangeKm);
    int64_t getFaxLineCount();
    // The NUL-ended status text.
    QString getFaxMessage();
    // Seconds since 1970 of a fax finished since the last call, else 0.
    int64_t getFaxSavedReadyTime();
    // A picture begun since the last call: its start in seconds since 1970
    // (0: none) and what began it ("start signal", "Start", "free run" or
    // "full picture", the one before it having filled the bitmap).
    struct FaxStart {
        int64_t time = 0;
        QString begunBy;
    };
    FaxStart getFaxStartTime();
    int64_t getFaxSpectrum(int64_t points, int64_t lowHz, int64_t highHz, int64_t floorDb, int64_t ceilingDb,
                           double *out);
    int64_t getCurrentInputVolume();
    int64_t getNumberOfLostPackets();
    // The log text gathered since the last call.
    QString get_syslog_text();
    int64_t faxDecodeBlock(int64_t sampleCount, const void *samples, int64_t mode, int64_t sampleRate);
    // A recording in blocks: 0 taken, 1 no room yet (offer it again later), -1 refused.
    int64_t startFaxDecodeBlocks(int64_t totalSamples, int64_t mode, int64_t sampleRate);
    int64_t faxDecodeNextBlock(int64_t sampleCount, const void *samples);
    double stillDecodingFaxBlock();
    int64_t stopFaxDecodeBlock();
    int64_t createUdpAudioListener(int64_t port, int64_t loopback);
    int64_t closeUdpAudioListener();
    // Sends `bytes` (a text and its NUL) to `port` on the engine's own socket.
    int64_t sendUdpCommand(const QByteArray &bytes, int64_t port);

private:
    void *symbol(const char *name);
    template <typename Function> Function *resolve(const char *name)
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

    QString m_path;
    void *m_handle = nullptr;
    bool m_decodingStarted = false;
    bool m_bitmapHanded = false;
};

} // namespace rv
