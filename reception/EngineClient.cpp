/*
 * Gives the program a single typed route into the decoding engine library, which is opened at run
 * time. Compile-time checks tie the program's buffer sizes, geometry and sound-input states to the
 * engine header, so a mismatch on either side stops the build. The default library is found by
 * walking the dynamic linker's search folders for the program. The handle is opened at the first
 * call and kept, and each wrapper resolves its function by name at that call. Text results are
 * read into fresh zeroed blocks and returned as QString, and two guards let the decoding thread
 * and bitmap be set up only once per client.
 */
#include "reception/EngineClient.h"

#include "reception/FaxSettings.h"
#include "reception/Phasing.h"
#include "reception/ReceiveBuffers.h"
#include "reception/SoundInputWatch.h"
#include "reception/SoundInputs.h"

#include "divedovodorodo.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include <dlfcn.h>

namespace rv {

// The blocks the program hands the engine, the texts it reads back and the
// geometry it phases by are the engine's: this is the one place that sees the
// engine's header, so the program's own names for them are tied to it here.
static_assert(ReceiveBuffers::kRawLineBytes == DVD_RAW_BYTES);
static_assert(ReceiveBuffers::kBitmapWidth == DVD_COLUMNS && ReceiveBuffers::kBitmapHeight == DVD_ROWS);
static_assert(ReceiveBuffers::kLineSamples == DVD_COLUMNS && Phasing::kLineSamples == DVD_COLUMNS);
// getSoundInputState returns the engine's raw code, which callers read as a SoundInputState, so
// each enumerator has to carry the same number as the engine's constant.
static_assert(int64_t(SoundInputState::Idle) == DVD_SOUND_INPUT_IDLE &&
              int64_t(SoundInputState::Opening) == DVD_SOUND_INPUT_OPENING &&
              int64_t(SoundInputState::Capturing) == DVD_SOUND_INPUT_CAPTURING &&
              int64_t(SoundInputState::Stalled) == DVD_SOUND_INPUT_STALLED &&
              int64_t(SoundInputState::Lost) == DVD_SOUND_INPUT_LOST &&
              int64_t(SoundInputState::Stuck) == DVD_SOUND_INPUT_STUCK);
static_assert(FaxSettings::kEngineSlantScale == DVD_RAW_PER_COLUMN && Phasing::kRowSlantScale == DVD_RAW_PER_COLUMN);
// The text blocks allocated below are kTextBlockBytes long, so this equality keeps each of them as
// large as the block the engine writes into.
static_assert(EngineClient::kTextBlockBytes == DVD_TEXT_BLOCK && SoundInputs::kDeviceBlockBytes == DVD_TEXT_BLOCK);
static_assert(SoundInputs::kSourceNameOffset == DVD_DEVICE_SOURCE_NAME);

namespace {

// The folders the dynamic linker searches for the program's own libraries,
// its run path among them, with $ORIGIN expanded. dlopen searches the run
// path of the file that calls it, which is the program only while nothing
// wraps dlopen: a sanitizer's wrapper calls it from its own library.
QStringList programSearchFolders()
{
    // A null file name gives a handle to the program itself, whose search path is wanted rather
    // than that of whichever library calls dlopen.
    void *program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    // The first dlinfo call only reports the size the full listing needs. The block is counted in
    // max_align_t so the Dl_serinfo placed in it is aligned, and the count is rounded up: a
    // dls_size of 100 with a 16-byte max_align_t gives 100/16+1 = 7 elements, which is 112 bytes.
    std::vector<std::max_align_t> block(size.dls_size / sizeof(std::max_align_t) + 1);
    auto *info = reinterpret_cast<Dl_serinfo *>(block.data());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return {};
    QStringList folders;
    for (unsigned i = 0; i < info->dls_cnt; ++i)
        folders << QFile::decodeName(info->dls_serpath[i].dls_name);
    return folders;
}

} // namespace

EngineClient::EngineClient(QString libraryPath) : m_path(std::move(libraryPath)) { }

QString EngineClient::defaultLibraryPath()
{
    const QString soname = QStringLiteral(RIVADUR_ENGINE_SONAME);
    // An empty list from a failed lookup skips the loop and leaves the bare SONAME; otherwise the
    // first folder in the linker's order that holds the file wins.
    for (const QString &folder : programSearchFolders()) {
        const QString path = QDir(folder).filePath(soname);
        if (QFile::exists(path))
            return path;
    }
    return soname; // dlopen's own search, and its error when that fails
}

void EngineClient::useLibrary(const QString &path)
{
    m_path = path;
    m_handle = nullptr;
    // A newly chosen library has started no decoding thread and holds no bitmap, so both once-only
    // guards are cleared along with the handle.
    m_decodingStarted = false;
    m_bitmapHanded = false;
}

QString EngineClient::libraryPath() const
{
    return m_path.isEmpty() ? defaultLibraryPath() : m_path;
}

void *EngineClient::symbol(const char *name)
{
    if (!m_handle) {
        // The library is opened once and never closed: its threads may hold
        // the program's buffers until the process ends.
        m_handle = dlopen(QFile::encodeName(QDir::cleanPath(libraryPath())).constData(), RTLD_NOW | RTLD_LOCAL);
        // A failed open leaves the handle null, so the next call tries again.
        if (!m_handle)
            throw EngineFunctionNotFound(std::string("decoding engine library not found: ") + dlerror());
    }
    void *function = dlsym(m_handle, name);
    if (!function)
        throw EngineFunctionNotFound(std::string("decoding engine function not found: ") + name);
    return function;
}

// Each wrapper resolves its function by name at the call and forwards the
// arguments unchanged.
#define RV_ENGINE_CALL(name, ...) resolve<decltype(::name)>(#name)(__VA_ARGS__)

int64_t EngineClient::createFaxBackgroundThread(void *raw)
{
    return RV_ENGINE_CALL(CreateFaxBackgroundThread, raw);
}
int64_t EngineClient::setFaxBitmap(void *row, int64_t rowBytes, int64_t pixelBytes)
{
    return RV_ENGINE_CALL(SetFaxBitmap, row, rowBytes, pixelBytes);
}
int64_t EngineClient::doFaxStart()
{
    return RV_ENGINE_CALL(DoFaxStart);
}
int64_t EngineClient::doFaxStop()
{
    return RV_ENGINE_CALL(DoFaxStop);
}
int64_t EngineClient::clearTheFaxScreen()
{
    return RV_ENGINE_CALL(ClearTheFaxScreen);
}
int64_t EngineClient::shutDown()
{
    return RV_ENGINE_CALL(QuitFaxStuff);
}
SoundDeviceCalls EngineClient::soundDeviceCalls()
{
    // Both functions are resolved before returning, so a missing one throws here on the calling
    // thread; the plain pointers then need nothing from this object on whatever thread uses them.
    return {resolve<decltype(::BuildSoundDeviceList)>("BuildSoundDeviceList"),
            resolve<decltype(::GetSoundDeviceInfo)>("GetSoundDeviceInfo")};
}
int64_t EngineClient::startSoundInput(int64_t index)
{
    return RV_ENGINE_CALL(StartSoundInput, index);
}
int64_t EngineClient::stopSoundInput()
{
    return RV_ENGINE_CALL(StopSoundInput);
}
int64_t EngineClient::getSoundInputState()
{
    return RV_ENGINE_CALL(GetSoundInputState);
}
int64_t EngineClient::setAudioStreamingStatus(int64_t source, int64_t rate)
{
    return RV_ENGINE_CALL(SetAudioStreamingStatus, source, rate);
}
int64_t EngineClient::setInputGain(int64_t row, double gain)
{
    return RV_ENGINE_CALL(SetInputGain, row, gain);
}
int64_t EngineClient::setSoundOutputVolume(double volume)
{
    return RV_ENGINE_CALL(setSoundOutputVolume, volume);
}
int64_t EngineClient::setFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode, int64_t freeRun,
                                     double slant)
{
    return RV_ENGINE_CALL(SetFaxSettings, offset, faxType, invert, autoMode, freeRun, slant);
}
int64_t EngineClient::setLpm(int64_t lpm)
{
    return RV_ENGINE_CALL(SetLPM, lpm);
}
int64_t EngineClient::setFaxFilterValues(int64_t length, double decay)
{
    return RV_ENGINE_CALL(SetFaxFilterValues, length, decay);
}
int64_t EngineClient::setAptSatelliteRange(double km)
{
    return RV_ENGINE_CALL(SetAptSatelliteRange, km);
}
int64_t EngineClient::getFaxLineCount()
{
    return RV_ENGINE_CALL(GetFaxLineCount);
}
// Each block is fresh and zero-filled; a text is read up to its first NUL.
QString EngineClient::getFaxMessage()
{
    std::array<char, kTextBlockBytes> text{};
    RV_ENGINE_CALL(GetFaxMessage, text.data());
    // strnlen is bounded by the block size, so a text the engine writes without a NUL is taken as
    // the full kTextBlockBytes and never read beyond the block.
    return QString::fromUtf8(text.data(), qsizetype(strnlen(text.data(), text.size())));
}
int64_t EngineClient::getFaxSavedReadyTime()
{
    std::array<char, kTextBlockBytes> unused{};
    // The engine requires a block to write into, but only the returned time is kept; whatever it
    // writes there is discarded.
    return RV_ENGINE_CALL(GetFaxSavedReadyTime, unused.data());
}
EngineClient::FaxStart EngineClient::getFaxStartTime()
{
    std::array<char, kTextBlockBytes> begunBy{};
    FaxStart start;
    // The return value is the start time, and the block the engine fills names what began the
    // picture.
    start.time = RV_ENGINE_CALL(GetFaxStartTime, begunBy.data());
    start.begunBy = QString::fromUtf8(begunBy.data(), qsizetype(strnlen(begunBy.data(), begunBy.size())));
    return start;
}
int64_t EngineClient::getFaxSpectrum(int64_t points, int64_t low, int64_t high, int64_t floorDb, int64_t ceilingDb,
                                     double *out)
{
    return RV_ENGINE_CALL(GetFaxSpectrum, points, low, high, floorDb, ceilingDb, out);
}
int64_t EngineClient::getCurrentInputVolume()
{
    return RV_ENGINE_CALL(GetCurrentInputVolume);
}
int64_t EngineClient::getNumberOfLostPackets()
{
    return RV_ENGINE_CALL(GetNumberOfLostPackets);
}
QString EngineClient::get_syslog_text()
{
    // The log block has its own size from the engine header and lives on the heap rather than the
    // stack; it is zero-filled and read like the text blocks.
    std::vector<char> block(DVD_SYSLOG_BLOCK, 0);
    RV_ENGINE_CALL(get_syslog_text, block.data());
    return QString::fromUtf8(block.data(), qsizetype(strnlen(block.data(), block.size())));
}
int64_t EngineClient::faxDecodeBlock(int64_t count, const void *samples, int64_t mode, int64_t rate)
{
    return RV_ENGINE_CALL(FaxDecodeBlock, count, samples, mode, rate);
}
int64_t EngineClient::startFaxDecodeBlocks(int64_t totalSamples, int64_t mode, int64_t sampleRate)
{
    return RV_ENGINE_CALL(StartFaxDecodeBlocks, totalSamples, mode, sampleRate);
}
int64_t EngineClient::faxDecodeNextBlock(int64_t sampleCount, const void *samples)
{
    return RV_ENGINE_CALL(FaxDecodeNextBlock, sampleCount, samples);
}
double EngineClient::stillDecodingFaxBlock()
{
    return RV_ENGINE_CALL(StillDecodingFaxBlock);
}
int64_t EngineClient::stopFaxDecodeBlock()
{
    return RV_ENGINE_CALL(StopFaxDecodeBlock);
}
int64_t EngineClient::createUdpAudioListener(int64_t port, int64_t loopback)
{
    return RV_ENGINE_CALL(CreateUdpAudioListener, port, loopback);
}
int64_t EngineClient::closeUdpAudioListener()
{
    return RV_ENGINE_CALL(CloseUdpAudioListener);
}
int64_t EngineClient::sendUdpCommand(const QByteArray &bytes, int64_t port)
{
    // The length passed is bytes.size(), so only the bytes the array holds are counted; a NUL that
    // should be sent must be inside them.
    return RV_ENGINE_CALL(SendUdpCommand, bytes.constData(), bytes.size(), port);
}

#undef RV_ENGINE_CALL

bool EngineClient::startDecodingOnce(uint8_t *rawLineBuffer)
{
    // The flag is set only after createFaxBackgroundThread returns, so if that call throws, a
    // later call tries again; the engine's return value is not examined.
    if (m_decodingStarted)
        return false;
    createFaxBackgroundThread(rawLineBuffer);
    m_decodingStarted = true;
    return true;
}

bool EngineClient::handBitmapOnce(uint8_t *firstRow, int64_t rowBytes, int64_t pixelBytes)
{
    // This follows the same order as startDecodingOnce: a throw from setFaxBitmap leaves the
    // bitmap unhanded, so a later call can retry.
    if (m_bitmapHanded)
        return false;
    setFaxBitmap(firstRow, rowBytes, pixelBytes);
    m_bitmapHanded = true;
    return true;
}

} // namespace rv
