/*
 * Forwards the program's calls to the decoding engine, a shared library opened at run time and
 * looked up one function at a time. The library is the one named by useLibrary, or else
 * defaultLibraryPath beside the program. It is opened at the first call that needs a function, and
 * its handle is kept for later calls. Each wrapper resolves its function again at every call, so a
 * missing library or function throws EngineFunctionNotFound from that call alone. Engine() holds
 * the single instance the whole process shares.
 */
#include "reception/DecodingEngine.h"

#include "divedovodorodo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace rv {

QString DecodingEngine::defaultLibraryPath()
{
    // The path is built from the program's folder and is not cleaned here: for a program in
    // /opt/rv/bin this gives /opt/rv/bin/../lib/libdivedovodorodo.so, which symbol() cleans to
    // /opt/rv/lib/libdivedovodorodo.so before opening it.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/libdivedovodorodo.so"));
}

void DecodingEngine::useLibrary(const QString &path)
{
    m_path = path;
    // Dropping the handle makes the next symbol() call open the library at the new path; the
    // earlier handle is not closed, so that library stays loaded.
    m_handle = nullptr;
}

QString DecodingEngine::libraryPath() const
{
    // An empty path stands for the default, which is worked out afresh at each call rather than
    // stored.
    return m_path.isEmpty() ? defaultLibraryPath() : m_path;
}

void *DecodingEngine::symbol(const char *name)
{
    if (!m_handle) {
        // The library is opened once and never closed: its threads may hold
        // the program's buffers until the process ends.
        m_handle = dlopen(QFile::encodeName(QDir::cleanPath(libraryPath())).constData(), RTLD_NOW | RTLD_LOCAL);
        // On failure the handle stays null, so every later call tries to open the library again;
        // dlerror supplies the loader's own reason for the message.
        if (!m_handle)
            throw EngineFunctionNotFound(std::string("decoding engine library not found: ") + dlerror());
    }
    // Function addresses are not cached: each call pays one dlsym lookup in the already open
    // library.
    void *function = dlsym(m_handle, name);
    if (!function)
        throw EngineFunctionNotFound(std::string("decoding engine function not found: ") + name);
    return function;
}

// Each wrapper resolves its function by name at the call and forwards the
// arguments unchanged.
#define RV_ENGINE_CALL(name, ...) resolve<decltype(::name)>(#name)(__VA_ARGS__)

int64_t DecodingEngine::CreateFaxBackgroundThread(void *raw)
{
    // decltype of the engine header's own declaration gives the pointer its exact type, so
    // arguments that do not fit the engine's signature fail to compile instead of failing at run
    // time.
    return RV_ENGINE_CALL(CreateFaxBackgroundThread, raw);
}
int64_t DecodingEngine::SetFaxBitmap(void *row, int64_t rowBytes, int64_t pixelBytes)
{
    return RV_ENGINE_CALL(SetFaxBitmap, row, rowBytes, pixelBytes);
}
int64_t DecodingEngine::DoFaxStart()
{
    return RV_ENGINE_CALL(DoFaxStart);
}
int64_t DecodingEngine::DoFaxStop()
{
    return RV_ENGINE_CALL(DoFaxStop);
}
int64_t DecodingEngine::ClearTheFaxScreen()
{
    return RV_ENGINE_CALL(ClearTheFaxScreen);
}
int64_t DecodingEngine::QuitFaxStuff()
{
    return RV_ENGINE_CALL(QuitFaxStuff);
}
int64_t DecodingEngine::BuildSoundDeviceList()
{
    return RV_ENGINE_CALL(BuildSoundDeviceList);
}
int64_t DecodingEngine::GetSoundDeviceInfo(int64_t index, void *info, void *name)
{
    return RV_ENGINE_CALL(GetSoundDeviceInfo, index, info, name);
}
int64_t DecodingEngine::StartSoundInput(int64_t index)
{
    return RV_ENGINE_CALL(StartSoundInput, index);
}
int64_t DecodingEngine::StopSoundInput()
{
    return RV_ENGINE_CALL(StopSoundInput);
}
int64_t DecodingEngine::SetAudioStreamingStatus(int64_t source, int64_t rate)
{
    return RV_ENGINE_CALL(SetAudioStreamingStatus, source, rate);
}
int64_t DecodingEngine::SetInputGain(int64_t row, double gain)
{
    return RV_ENGINE_CALL(SetInputGain, row, gain);
}
int64_t DecodingEngine::setSoundOutputVolume(double volume)
{
    return RV_ENGINE_CALL(setSoundOutputVolume, volume);
}
int64_t DecodingEngine::SetFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode,
                                       int64_t freeRun, double slant)
{
    return RV_ENGINE_CALL(SetFaxSettings, offset, faxType, invert, autoMode, freeRun, slant);
}
int64_t DecodingEngine::SetLPM(int64_t lpm)
{
    return RV_ENGINE_CALL(SetLPM, lpm);
}
int64_t DecodingEngine::SetFaxFilterValues(int64_t length, double decay)
{
    return RV_ENGINE_CALL(SetFaxFilterValues, length, decay);
}
int64_t DecodingEngine::SetAptSatelliteRange(double km)
{
    return RV_ENGINE_CALL(SetAptSatelliteRange, km);
}
int64_t DecodingEngine::GetFaxLineCount()
{
    return RV_ENGINE_CALL(GetFaxLineCount);
}
int64_t DecodingEngine::GetFaxMessage(void *text)
{
    return RV_ENGINE_CALL(GetFaxMessage, text);
}
int64_t DecodingEngine::GetFaxSavedReadyTime(void *unused)
{
    return RV_ENGINE_CALL(GetFaxSavedReadyTime, unused);
}
int64_t DecodingEngine::GetFaxStartTime(void *unused)
{
    return RV_ENGINE_CALL(GetFaxStartTime, unused);
}
int64_t DecodingEngine::GetFaxSpectrum(int64_t points, int64_t low, int64_t high, int64_t floorDb, int64_t ceilingDb,
                                       double *out)
{
    return RV_ENGINE_CALL(GetFaxSpectrum, points, low, high, floorDb, ceilingDb, out);
}
int64_t DecodingEngine::GetCurrentInputVolume()
{
    return RV_ENGINE_CALL(GetCurrentInputVolume);
}
int64_t DecodingEngine::GetNumberOfLostPackets()
{
    return RV_ENGINE_CALL(GetNumberOfLostPackets);
}
int64_t DecodingEngine::get_syslog_text(void *text)
{
    return RV_ENGINE_CALL(get_syslog_text, text);
}
int64_t DecodingEngine::FaxDecodeBlock(int64_t count, const void *samples, int64_t mode, int64_t rate)
{
    return RV_ENGINE_CALL(FaxDecodeBlock, count, samples, mode, rate);
}
// The result type follows the header's declaration, which for this function is a double rather
// than an integer.
double DecodingEngine::StillDecodingFaxBlock()
{
    return RV_ENGINE_CALL(StillDecodingFaxBlock);
}
int64_t DecodingEngine::StopFaxDecodeBlock()
{
    return RV_ENGINE_CALL(StopFaxDecodeBlock);
}
int64_t DecodingEngine::CreateUdpAudioListener(int64_t port, int64_t loopback)
{
    return RV_ENGINE_CALL(CreateUdpAudioListener, port, loopback);
}
int64_t DecodingEngine::CloseUdpAudioListener()
{
    return RV_ENGINE_CALL(CloseUdpAudioListener);
}
int64_t DecodingEngine::SendUdpCommand(const void *data, int64_t length, int64_t port)
{
    return RV_ENGINE_CALL(SendUdpCommand, data, length, port);
}

#undef RV_ENGINE_CALL

DecodingEngine &Engine()
{
    // A function-local static is built on the first call with thread-safe initialization, and its
    // empty path means the default library.
    static DecodingEngine engine;
    return engine;
}

} // namespace rv
