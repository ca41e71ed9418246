#include "PortAudioSystem.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include <atomic>

// Present only in sanitizer builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace audio {

namespace {

// The sound plug-ins that PortAudio loads while it lists the devices keep a
// few blocks they never free, in libraries they unload again; leak checking
// in sanitizer builds looks away while they run.
class SoundPluginLeaksIgnored {
public:
    SoundPluginLeaksIgnored()
    {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~SoundPluginLeaksIgnored()
    {
        if (__lsan_enable)
            __lsan_enable();
    }
};

// Streams open now, among them any of a capture left behind that the sound
// system still holds: PortAudio must not be restarted under them.
std::atomic<int> openStreams{0};

class PortAudioInput : public AudioInputStream {
public:
    PortAudioInput(PaStream *stream, double rate, int channels) : stream_(stream), rate_(rate), channels_(channels)
    {
        ++openStreams;
    }
    ~PortAudioInput() override
    {
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
        --openStreams;
    }

    double sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    Read read(float *interleaved, size_t frames, std::string &error) override
    {
        const PaError result = Pa_ReadStream(stream_, interleaved, frames);
        if (result == paNoError)
            return Read::Ok;
        if (result == paInputOverflowed)
            return Read::Overrun;
        error = Pa_GetErrorText(result);
        return Read::Failed;
    }

private:
    PaStream *stream_;
    double rate_;
    int channels_;
};

// ALSA reports every device configuration it cannot open while PortAudio
// probes them all; those reports are not errors of ours and would only fill
// the terminal. Failures that matter come back through PortAudio.
void ignoreAlsaReport(const char *, int, const char *, int, const char *, ...) { }

// JACK's client library, which PortAudio and ALSA's JACK plug-in bring in,
// prints several lines for every probe of a JACK server that is not running.
// Those probes are how the device list is made, not failures: its messages
// are dropped, as ALSA's are. A JACK server that runs shows up as devices.
void ignoreJackMessage(const char *) { }

void silenceJackMessages()
{
    void *jack = dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!jack)
        return; // PortAudio was built without JACK
    using SetMessageFunction = void (*)(void (*)(const char *));
    for (const char *setter : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<SetMessageFunction>(dlsym(jack, setter)))
            set(ignoreJackMessage);
    dlclose(jack);
}

PaStreamParameters inputParameters(const SoundDevice &device, int channels)
{
    PaStreamParameters p{};
    p.device = device.backendIndex;
    p.channelCount = channels;
    p.sampleFormat = paFloat32;
    p.suggestedLatency = Pa_GetDeviceInfo(device.backendIndex)->defaultHighInputLatency;
    return p;
}

} // namespace

PortAudioSystem::~PortAudioSystem()
{
    if (initialised_)
        Pa_Terminate();
}

// PortAudio lists devices only when it starts; while a stream of it is still
// open, the devices it listed last are listed again.
std::vector<SoundDevice> PortAudioSystem::enumerate()
{
    if (!initialised_ || openStreams == 0)
        restart();
    std::vector<SoundDevice> devices;
    if (!initialised_)
        return devices;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (info)
            devices.push_back({info->name ? info->name : "", info->maxInputChannels, info->maxOutputChannels,
                               info->defaultSampleRate, i});
    }
    return devices;
}

void PortAudioSystem::restart()
{
    if (initialised_)
        Pa_Terminate();
    snd_lib_error_set_handler(ignoreAlsaReport);
    silenceJackMessages();
    const SoundPluginLeaksIgnored pluginLeaks;
    initialised_ = Pa_Initialize() == paNoError;
}

std::unique_ptr<AudioInputStream> PortAudioSystem::openInput(const SoundDevice &device, std::string &error)
{
    if (!initialised_ || device.backendIndex < 0 || device.backendIndex >= Pa_GetDeviceCount()) {
        error = "device not available";
        return nullptr;
    }
    // The device's own rate, mono where the device allows it, else its first
    // channel of two; common rates when the device refuses its own.
    for (double rate : {device.defaultSampleRate, 48000.0, 44100.0})
        for (int channels : {1, 2}) {
            if (channels > device.inputChannels || !(rate > 0.0))
                continue;
            const PaStreamParameters parameters = inputParameters(device, channels);
            if (Pa_IsFormatSupported(&parameters, nullptr, rate) != paFormatIsSupported)
                continue;
            PaStream *stream = nullptr;
            PaError result = Pa_OpenStream(&stream, &parameters, nullptr, rate, paFramesPerBufferUnspecified, paClipOff,
                                           nullptr, nullptr);
            if (result == paNoError && (result = Pa_StartStream(stream)) == paNoError)
                return std::make_unique<PortAudioInput>(stream, rate, channels);
            if (stream)
                Pa_CloseStream(stream);
            error = Pa_GetErrorText(result);
            return nullptr;
        }
    error = "no mono or stereo capture at " + std::to_string(int(device.defaultSampleRate)) + ", 48000 or 44100 Hz";
    return nullptr;
}

} // namespace audio
