#pragma once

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

// The decoding engine library, loaded at run time from lib/ beside the
// program's bin/ folder. Every call looks its function up by name, so a
// missing function fails at its own call, not at start-up.
class DecodingEngine {
public:
    // The engine library of the install (or build) tree the program runs from.
    static QString defaultLibraryPath();

    // Uses the library at `path` from the next call on (tests load a stand-in).
    void useLibrary(const QString &path);
    QString libraryPath() const;

    int64_t CreateFaxBackgroundThread(void *rawLineBuffer);
    int64_t SetFaxBitmap(void *firstRow, int64_t rowBytes, int64_t pixelBytes);
    int64_t DoFaxStart();
    int64_t DoFaxStop();
    int64_t ClearTheFaxScreen();
    int64_t QuitFaxStuff();
    int64_t BuildSoundDeviceList();
    int64_t GetSoundDeviceInfo(int64_t index, void *info, void *name);
    int64_t StartSoundInput(int64_t inputIndex);
    int64_t StopSoundInput();
    int64_t SetAudioStreamingStatus(int64_t source, int64_t sampleRate);
    int64_t SetInputGain(int64_t inputRow, double gain);
    int64_t setSoundOutputVolume(double volume);
    int64_t SetFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode, int64_t freeRun,
                           double slant);
    int64_t SetLPM(int64_t lpm);
    int64_t SetFaxFilterValues(int64_t length, double decay);
    int64_t SetAptSatelliteRange(double rangeKm);
    int64_t GetFaxLineCount();
    int64_t GetFaxMessage(void *text1024);
    int64_t GetFaxSavedReadyTime(void *unused1024);
    int64_t GetFaxStartTime(void *unused1024);
    int64_t GetFaxSpectrum(int64_t points, int64_t lowHz, int64_t highHz, int64_t floorDb, int64_t ceilingDb,
                           double *out);
    int64_t GetCurrentInputVolume();
    int64_t GetNumberOfLostPackets();
    int64_t get_syslog_text(void *text);
    int64_t FaxDecodeBlock(int64_t sampleCount, const void *samples, int64_t mode, int64_t sampleRate);
    double StillDecodingFaxBlock();
    int64_t StopFaxDecodeBlock();
    int64_t CreateUdpAudioListener(int64_t port, int64_t loopback);
    int64_t CloseUdpAudioListener();
    int64_t SendUdpCommand(const void *data, int64_t length, int64_t port);

private:
    void *symbol(const char *name);
    template <typename Function> Function *resolve(const char *name)
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

    QString m_path;
    void *m_handle = nullptr;
};

// The one engine of the process.
DecodingEngine &Engine();

} // namespace rv
