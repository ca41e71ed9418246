// Live audio part of the C interface: sound devices, the UDP audio stream and
// its command sender, and the satellite range for APT.
#include "divedovodorodo.h"

#include <memory>
#include <string>

#include "Engine.h"
#include "LiveAudioApi.h"
#include "LogBuffer.h"
#include "apt/AptSatelliteDecoder.h"
#include "audio/LiveAudioSources.h"
#include "audio/PortAudioSystem.h"
#include "audio/SoundServerSources.h"
#include "audio/SoundSystems.h"

static_assert(audio::SoundDeviceList::kSourceNameOffset == DVD_DEVICE_SOURCE_NAME &&
              audio::SoundDeviceList::kBlockBytes == DVD_TEXT_BLOCK);
static_assert(int(audio::SoundCapture::State::Idle) == DVD_SOUND_INPUT_IDLE &&
              int(audio::SoundCapture::State::Opening) == DVD_SOUND_INPUT_OPENING &&
              int(audio::SoundCapture::State::Capturing) == DVD_SOUND_INPUT_CAPTURING &&
              int(audio::SoundCapture::State::Stalled) == DVD_SOUND_INPUT_STALLED &&
              int(audio::SoundCapture::State::Lost) == DVD_SOUND_INPUT_LOST &&
              int(audio::SoundCapture::State::Stuck) == DVD_SOUND_INPUT_STUCK);

namespace dvd {

namespace {

// PortAudio's devices, then the sound server's sources.
std::unique_ptr<audio::SoundSystem> soundSystems()
{
    std::vector<std::unique_ptr<audio::SoundSystem>> systems;
    systems.push_back(std::make_unique<audio::PortAudioSystem>());
    systems.push_back(std::make_unique<audio::SoundServerSources>());
    return std::make_unique<audio::SoundSystems>(std::move(systems));
}

// The live sources, and the APT decoder in the engine's satellite slot (kept
// here for the range reports).
struct LiveAudio {
    LiveAudio()
        : sources(
              soundSystems(),
              [](const int16_t *samples, size_t count, double rate) {
                  Engine::instance().pushSamples(samples, count, rate, AudioSource::Live);
              },
              [](const std::string &line) { logLine(line); })
    {
    }

    audio::LiveAudioSources sources;
    std::shared_ptr<apt::AptDecoder> apt;
};

// Made by the first live-audio call (the program's first call into the engine
// is StartSoundInput): puts the APT decoder into the engine's satellite slot
// and has the engine stop the sources first when it shuts down. Kept to the
// end of the process, so that the engine can stop it from its own destructor.
LiveAudio &liveAudio()
{
    static LiveAudio *live = [] {
        auto *made = new LiveAudio;
        auto satellite = std::make_unique<apt::AptSatelliteDecoder>();
        made->apt = satellite->decoder();
        Engine &engine = Engine::instance();
        engine.setSatelliteDecoder(std::move(satellite));
        engine.addShutdownStep([made] { made->sources.stopAll(); });
        return made;
    }();
    return *live;
}

audio::LiveAudioSources &sources()
{
    return liveAudio().sources;
}

int64_t status(bool accepted)
{
    return accepted && Engine::instance().running() ? 0 : -1;
}

} // namespace

void installLiveAudio()
{
    liveAudio();
}

bool soundSystemsHoldThreads()
{
    return audio::SoundCapture::threadsLeftBehind() > 0 || audio::SoundInputs::questionsUnderWay() > 0;
}

} // namespace dvd

using dvd::sources;
using dvd::status;

extern "C" {

int64_t BuildSoundDeviceList(void)
{
    return dvd::Engine::instance().running() ? sources().soundInputs().buildList() : 0;
}

int64_t GetSoundDeviceInfo(int64_t index, void *info1024, void *name1024)
{
    return status(sources().soundInputs().fillInfo(index, info1024, name1024));
}

int64_t StartSoundInput(int64_t inputIndex)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return status(sources().soundInputs().start(inputIndex));
}

int64_t StopSoundInput(void)
{
    sources().soundInputs().stop();
    return 0;
}

int64_t GetSoundInputState(void)
{
    return int64_t(sources().soundInputs().state());
}

int64_t SetAudioStreamingStatus(int64_t source, int64_t sampleRate)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return status(sources().selectSource(source, sampleRate));
}

int64_t SetInputGain(int64_t inputRow, double gain)
{
    return status(sources().soundInputs().setGain(inputRow, gain));
}

int64_t setSoundOutputVolume(double)
{
    return 0; // the engine plays no sound
}

int64_t SetAptSatelliteRange(double rangeKm)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return status(dvd::liveAudio().apt->setRangeKm(rangeKm));
}

int64_t GetNumberOfLostPackets(void)
{
    return sources().lostDatagrams();
}

int64_t CreateUdpAudioListener(int64_t port, int64_t loopback)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return sources().createListener(port, loopback);
}

int64_t CloseUdpAudioListener(void)
{
    sources().closeListener();
    return 0;
}

int64_t SendUdpCommand(const void *data, int64_t length, int64_t port)
{
    const long sent = sources().sendCommand(data, length, port);
    if (sent < 0)
        dvd::logLine("SendUdpCommand: " + std::to_string(length) + " bytes to port " + std::to_string(port) +
                     " not sent");
    return sent;
}

} // extern "C"
