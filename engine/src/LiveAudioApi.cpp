// Live audio part of the C interface: sound devices, the UDP audio stream and
// its command sender, and the satellite range for APT.
#include "divedovodorodo.h"

#include <memory>
#include <string>

#include "Engine.h"
#include "LiveAudio.h"
#include "LogBuffer.h"
#include "apt/AptSatelliteDecoder.h"
#include "audio/LiveAudioSources.h"
#include "audio/PortAudioSystem.h"

namespace dvd {

namespace {

// Made on first use and kept to the end of the process: the engine stops it
// (stopLiveAudio) while shutting down, also from its own destructor at exit.
audio::LiveAudioSources &liveAudio()
{
    static auto *sources = new audio::LiveAudioSources(
        std::make_unique<audio::PortAudioSystem>(),
        [](const int16_t *samples, size_t count, double rate) {
            Engine::instance().pushSamples(samples, count, rate, AudioSource::Live);
        },
        [](const std::string &line) { logLine(line); });
    return *sources;
}

// The APT decoder in the engine's satellite slot, kept here for the range reports.
std::shared_ptr<apt::AptDecoder> &aptDecoder()
{
    static std::shared_ptr<apt::AptDecoder> decoder;
    return decoder;
}

int64_t status(bool accepted)
{
    return accepted && Engine::instance().running() ? 0 : -1;
}

}  // namespace

std::unique_ptr<SatelliteLineDecoder> makeSatelliteDecoder()
{
    auto satellite = std::make_unique<apt::AptSatelliteDecoder>();
    aptDecoder() = satellite->decoder();
    return satellite;
}

void stopLiveAudio()
{
    liveAudio().stopAll();
}

}  // namespace dvd

using dvd::liveAudio;
using dvd::status;

extern "C" {

int64_t BuildSoundDeviceList(void)
{
    return dvd::Engine::instance().running() ? liveAudio().soundInputs().buildList() : 0;
}

int64_t GetSoundDeviceInfo(int64_t index, void *info1024, void *name1024)
{
    return status(liveAudio().soundInputs().fillInfo(index, info1024, name1024));
}

int64_t StartSoundInput(int64_t inputIndex)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return status(liveAudio().soundInputs().start(inputIndex));
}

int64_t StopSoundInput(void)
{
    liveAudio().soundInputs().stop();
    return 0;
}

int64_t SetAudioStreamingStatus(int64_t source, int64_t sampleRate)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return status(liveAudio().selectSource(source, sampleRate));
}

int64_t SetInputGain(int64_t inputRow, double gain)
{
    return status(liveAudio().soundInputs().setGain(inputRow, gain));
}

int64_t setSoundOutputVolume(double)
{
    return 0; // the engine plays no sound
}

int64_t SetAptSatelliteRange(double rangeKm)
{
    if (!dvd::Engine::instance().running()) // made here when this comes first
        return -1;
    const std::shared_ptr<apt::AptDecoder> &decoder = dvd::aptDecoder();
    return status(decoder && decoder->setRangeKm(rangeKm));
}

int64_t GetNumberOfLostPackets(void)
{
    return liveAudio().lostDatagrams();
}

int64_t CreateUdpAudioListener(int64_t port, int64_t loopback)
{
    if (!dvd::Engine::instance().running())
        return -1;
    return liveAudio().createListener(port, loopback);
}

int64_t CloseUdpAudioListener(void)
{
    liveAudio().closeListener();
    return 0;
}

int64_t SendUdpCommand(const void *data, int64_t length, int64_t port)
{
    const long sent = liveAudio().sendCommand(data, length, port);
    if (sent < 0)
        dvd::logLine("SendUdpCommand: " + std::to_string(length) + " bytes to port " + std::to_string(port) +
                     " not sent");
    return sent;
}

}  // extern "C"
