// A stand-in decoding engine for tests of the program's side: every call is
// recorded as one line "Name(arg, arg, ...)", and results come from values a
// test sets through the RecordingEngine_* functions.
#include "divedovodorodo.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define RECORDER_API extern "C" __attribute__((visibility("default")))

namespace {

struct Device {
    std::vector<unsigned char> info;
    std::string name;
};

struct Recorder {
    std::mutex mutex;
    std::condition_variable valueSet;
    std::vector<std::string> calls;
    std::string joined;
    std::map<std::string, double> values;
    std::map<std::string, std::string> texts;
    std::map<int64_t, Device> devices;
};

// Never destroyed: a listing held to the end of a test process may still wait on it.
Recorder &recorder()
{
    static Recorder *instance = new Recorder;
    return *instance;
}

std::string format(int64_t v)
{
    return std::to_string(v);
}
std::string format(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}
std::string format(const void *p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return p ? text : "null";
}

void record(const char *name, std::initializer_list<std::string> args = {})
{
    std::string line = std::string(name) + "(";
    bool first = true;
    for (const auto &arg : args) {
        if (!first)
            line += ", ";
        line += arg;
        first = false;
    }
    line += ")";
    std::lock_guard lock(recorder().mutex);
    recorder().calls.push_back(line);
}

double value(const std::string &key, double fallback = 0)
{
    std::lock_guard lock(recorder().mutex);
    auto found = recorder().values.find(key);
    return found == recorder().values.end() ? fallback : found->second;
}

// A latched value is answered once, then reads 0.
int64_t takeLatched(const std::string &key)
{
    std::lock_guard lock(recorder().mutex);
    auto found = recorder().values.find(key);
    if (found == recorder().values.end())
        return 0;
    auto result = int64_t(found->second);
    recorder().values.erase(found);
    return result;
}

void copyText(const std::string &key, void *block, size_t size)
{
    if (!block)
        return;
    std::lock_guard lock(recorder().mutex);
    const std::string &text = recorder().texts[key];
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(block, text.data(), n);
    static_cast<char *>(block)[n] = 0;
}

// The polling functions are called four times a second, so they are
// recorded only while the value "recordPolls" is set.
void recordPoll(const char *name)
{
    if (value("recordPolls") != 0)
        record(name);
}

} // namespace

RECORDER_API const char *RecordingEngine_Calls()
{
    std::lock_guard lock(recorder().mutex);
    recorder().joined.clear();
    for (const auto &call : recorder().calls)
        recorder().joined += call + "\n";
    return recorder().joined.c_str();
}

RECORDER_API void RecordingEngine_Reset()
{
    std::lock_guard lock(recorder().mutex);
    recorder().calls.clear();
    recorder().values.clear();
    recorder().texts.clear();
    recorder().devices.clear();
    recorder().valueSet.notify_all();
}

RECORDER_API void RecordingEngine_ClearCalls()
{
    std::lock_guard lock(recorder().mutex);
    recorder().calls.clear();
}

RECORDER_API void RecordingEngine_SetValue(const char *key, double v)
{
    std::lock_guard lock(recorder().mutex);
    recorder().values[key] = v;
    recorder().valueSet.notify_all();
}

RECORDER_API void RecordingEngine_SetText(const char *key, const char *text)
{
    std::lock_guard lock(recorder().mutex);
    recorder().texts[key] = text;
}

RECORDER_API void RecordingEngine_SetDevice(int64_t index, const void *info1024, const char *name)
{
    std::lock_guard lock(recorder().mutex);
    Device &device = recorder().devices[index];
    const auto *bytes = static_cast<const unsigned char *>(info1024);
    device.info.assign(bytes, bytes + DVD_TEXT_BLOCK);
    device.name = name;
}

extern "C" {

int64_t CreateFaxBackgroundThread(void *raw)
{
    record(__func__, {format(raw)});
    return 0;
}
int64_t SetFaxBitmap(void *row, int64_t rowBytes, int64_t pixelBytes)
{
    record(__func__, {format(row), format(rowBytes), format(pixelBytes)});
    return 0;
}
int64_t DoFaxStart(void)
{
    record(__func__);
    return 0;
}
int64_t DoFaxStop(void)
{
    record(__func__);
    return 0;
}
int64_t ClearTheFaxScreen(void)
{
    record(__func__);
    return 0;
}
int64_t QuitFaxStuff(void)
{
    record(__func__);
    return int64_t(value("QuitFaxStuff"));
}
// While the value "holdDeviceListing" is set the listing waits, as one
// waits for a sound system that does not answer.
int64_t BuildSoundDeviceList(void)
{
    record(__func__);
    std::unique_lock lock(recorder().mutex);
    recorder().valueSet.wait(lock, [] { return recorder().values["holdDeviceListing"] == 0; });
    return int64_t(recorder().values["deviceCount"]);
}
int64_t GetSoundDeviceInfo(int64_t index, void *info, void *name)
{
    record(__func__, {format(index)});
    std::lock_guard lock(recorder().mutex);
    auto found = recorder().devices.find(index);
    if (found == recorder().devices.end())
        return -1;
    if (info)
        std::memcpy(info, found->second.info.data(), DVD_TEXT_BLOCK);
    if (name) {
        size_t n = std::min<size_t>(found->second.name.size(), DVD_TEXT_BLOCK - 1);
        std::memcpy(name, found->second.name.data(), n);
        static_cast<char *>(name)[n] = 0;
    }
    return 0;
}
int64_t StartSoundInput(int64_t index)
{
    record(__func__, {format(index)});
    return 0;
}
int64_t StopSoundInput(void)
{
    record(__func__);
    return 0;
}
int64_t SetAudioStreamingStatus(int64_t source, int64_t rate)
{
    record(__func__, {format(source), format(rate)});
    return 0;
}
int64_t SetInputGain(int64_t row, double gain)
{
    record(__func__, {format(row), format(gain)});
    return 0;
}
int64_t setSoundOutputVolume(double volume)
{
    record(__func__, {format(volume)});
    return 0;
}
int64_t SetFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode, int64_t freeRun, double slant)
{
    record(__func__,
           {format(offset), format(faxType), format(invert), format(autoMode), format(freeRun), format(slant)});
    return 0;
}
int64_t SetLPM(int64_t lpm)
{
    record(__func__, {format(lpm)});
    return 0;
}
int64_t SetFaxFilterValues(int64_t length, double decay)
{
    record(__func__, {format(length), format(decay)});
    return 0;
}
int64_t SetAptSatelliteRange(double km)
{
    record(__func__, {format(km)});
    return 0;
}
// The polling functions (recorded only while "recordPolls" is set) answer
// with the scripted values.
int64_t GetFaxLineCount(void)
{
    recordPoll(__func__);
    return int64_t(value("lineCount"));
}
int64_t GetFaxMessage(void *text)
{
    recordPoll(__func__);
    copyText("message", text, DVD_TEXT_BLOCK);
    return 0;
}
// "lineCountAtFinish" plays the engine writing a fax's last rows just before
// it reports the fax finished: the line count becomes that value as the
// finished time is taken.
int64_t GetFaxSavedReadyTime(void *)
{
    recordPoll(__func__);
    const int64_t finished = takeLatched("savedReadyTime");
    if (finished != 0) {
        if (const int64_t lastRows = takeLatched("lineCountAtFinish")) {
            std::lock_guard lock(recorder().mutex);
            recorder().values["lineCount"] = double(lastRows);
        }
    }
    return finished;
}
// A start names what began its picture: the text "begunBy", else a start signal.
int64_t GetFaxStartTime(void *begunBy)
{
    recordPoll(__func__);
    const int64_t started = takeLatched("startTime");
    if (started != 0) {
        std::unique_lock lock(recorder().mutex);
        recorder().texts.try_emplace("begunBy", "start signal");
        lock.unlock();
        copyText("begunBy", begunBy, DVD_TEXT_BLOCK);
    }
    return started;
}
int64_t GetFaxSpectrum(int64_t points, int64_t, int64_t, int64_t, int64_t, double *out)
{
    record(__func__, {format(points)});
    double level = value("spectrumLevel", -120);
    for (int64_t i = 0; out && i < points; ++i)
        out[i] = level;
    return 0;
}
int64_t GetCurrentInputVolume(void)
{
    recordPoll(__func__);
    return int64_t(value("inputVolume"));
}
int64_t GetNumberOfLostPackets(void)
{
    recordPoll(__func__);
    return int64_t(value("lostPackets"));
}
int64_t GetSoundInputState(void)
{
    recordPoll(__func__);
    return int64_t(value("soundInputState"));
}
int64_t get_syslog_text(void *text)
{
    copyText("syslog", text, DVD_SYSLOG_BLOCK);
    return 0;
}
int64_t FaxDecodeBlock(int64_t count, const void *samples, int64_t mode, int64_t rate)
{
    record(__func__, {format(count), format(samples), format(mode), format(rate)});
    return 0;
}
int64_t StartFaxDecodeBlocks(int64_t total, int64_t mode, int64_t rate)
{
    record(__func__, {format(total), format(mode), format(rate)});
    return 0;
}
// Recorded with the sum of the samples and the answer given. The value
// "fullBlocks" answers so many offers "no room yet" (1) before the next block
// is taken (0); "refuseBlocks" set refuses every block (-1).
int64_t FaxDecodeNextBlock(int64_t count, const void *samples)
{
    int64_t sum = 0;
    for (int64_t i = 0; samples && i < count; ++i)
        sum += static_cast<const int16_t *>(samples)[i];
    int64_t answer = 0;
    if (value("refuseBlocks") != 0) {
        answer = -1;
    } else {
        std::lock_guard lock(recorder().mutex);
        double &full = recorder().values["fullBlocks"];
        if (full >= 1) {
            full -= 1;
            answer = 1;
        }
    }
    record(__func__, {format(count), format(sum), format(answer)});
    return answer;
}
double StillDecodingFaxBlock(void)
{
    recordPoll(__func__);
    return value("progress");
}
int64_t StopFaxDecodeBlock(void)
{
    record(__func__);
    return 0;
}
// "udpListenerResult" is the answer (0, or a failed opening's negated error number).
int64_t CreateUdpAudioListener(int64_t port, int64_t loopback)
{
    record(__func__, {format(port), format(loopback)});
    return int64_t(value("udpListenerResult"));
}
int64_t CloseUdpAudioListener(void)
{
    record(__func__);
    return 0;
}
int64_t SendUdpCommand(const void *data, int64_t length, int64_t port)
{
    std::string bytes =
        data && length > 0 ? std::string(static_cast<const char *>(data), size_t(length)) : std::string();
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    record(__func__, {bytes, format(length), format(port)});
    return 0;
}

} // extern "C"
