// The engine's C interface: checks nothing beyond what the engine checks,
// hands every call to the engine object.
#include "divedovodorodo.h"

#include "Engine.h"
#include "LiveAudioApi.h"
#include "LogBuffer.h"

// The build fails if the C header's waiting-sample limit differs from the file decoder's.
static_assert(dvd::FileDecoder::kMaxWaitingSamples == DVD_FILE_WAITING_SAMPLES);

using dvd::Engine;

extern "C" {

// Live audio is installed before the engine makes its thread. The settings and file-decode entry
// points below also install it first.
int64_t CreateFaxBackgroundThread(void *rawLineBuffer)
{
    dvd::installLiveAudio();
    return Engine::instance().createBackgroundThread(rawLineBuffer);
}

int64_t SetFaxBitmap(void *firstRow, int64_t rowBytes, int64_t pixelBytes)
{
    return Engine::instance().setBitmap(firstRow, rowBytes, pixelBytes);
}

int64_t DoFaxStart(void)
{
    return Engine::instance().startFax();
}

int64_t DoFaxStop(void)
{
    return Engine::instance().stopFax();
}

int64_t ClearTheFaxScreen(void)
{
    return Engine::instance().clearScreen();
}

// Returns 1 when the sound systems still hold threads after the engine's quit, otherwise 0.
int64_t QuitFaxStuff(void)
{
    Engine::instance().quit();
    return dvd::soundSystemsHoldThreads() ? 1 : 0;
}

int64_t SetFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode, int64_t freeRun, double slant)
{
    dvd::installLiveAudio();
    return Engine::instance().setSettings({offset, faxType, invert, autoMode, freeRun, slant});
}

int64_t SetLPM(int64_t lpm)
{
    return Engine::instance().setLpm(lpm);
}

int64_t SetFaxFilterValues(int64_t length, double decay)
{
    return Engine::instance().setFilter(length, decay);
}

int64_t GetFaxLineCount(void)
{
    return Engine::instance().lineCount();
}

int64_t GetFaxMessage(void *text1024)
{
    // The caller's buffer is taken to hold DVD_TEXT_BLOCK bytes, and that length is handed on to
    // the engine.
    return Engine::instance().message(static_cast<char *>(text1024), DVD_TEXT_BLOCK);
}

int64_t GetFaxSavedReadyTime(void *)
{
    // The pointer argument is not used.
    return Engine::instance().takeFinishedTime();
}

int64_t GetFaxStartTime(void *begunBy1024)
{
    // A null buffer is handed on with a length of 0, not DVD_TEXT_BLOCK.
    return Engine::instance().takeStartTime(static_cast<char *>(begunBy1024), begunBy1024 ? DVD_TEXT_BLOCK : 0);
}

int64_t GetFaxSpectrum(int64_t points, int64_t lowHz, int64_t highHz, int64_t floorDb, int64_t ceilingDb, double *out)
{
    // The whole-hertz and whole-decibel limits are widened to double for the request, and the
    // points count passes as it is.
    dvd::SpectrumRequest request;
    request.points = points;
    request.lowHz = static_cast<double>(lowHz);
    request.highHz = static_cast<double>(highHz);
    request.floorDb = static_cast<double>(floorDb);
    request.ceilingDb = static_cast<double>(ceilingDb);
    return Engine::instance().spectrum(request, out);
}

int64_t GetCurrentInputVolume(void)
{
    return Engine::instance().takeInputPeak();
}

int64_t get_syslog_text(void *text1100000)
{
    // A null buffer returns -1 without taking anything from the log. Otherwise the count that take
    // returns is passed back as a signed value.
    if (!text1100000)
        return -1;
    return static_cast<int64_t>(dvd::engineLog().take(static_cast<char *>(text1100000), DVD_SYSLOG_BLOCK));
}

int64_t FaxDecodeBlock(int64_t sampleCount, const void *samples16, int64_t mode, int64_t sampleRate)
{
    dvd::installLiveAudio();
    return Engine::instance().decodeFile(sampleCount, samples16, mode, sampleRate);
}

int64_t StartFaxDecodeBlocks(int64_t totalSamples, int64_t mode, int64_t sampleRate)
{
    dvd::installLiveAudio();
    return Engine::instance().startFileBlocks(totalSamples, mode, sampleRate);
}

int64_t FaxDecodeNextBlock(int64_t sampleCount, const void *samples16)
{
    // Unlike the starting call, this one hands the block straight to the engine without installing
    // live audio.
    return Engine::instance().decodeFileBlock(sampleCount, samples16);
}

double StillDecodingFaxBlock(void)
{
    return Engine::instance().fileProgress();
}

int64_t StopFaxDecodeBlock(void)
{
    return Engine::instance().stopFile();
}

} // extern "C"
