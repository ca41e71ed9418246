// Live audio part of the C interface (sound devices, UDP audio, satellite
// range). Until live audio is built, each call is a safe no-op that logs.
// Live sources hand their samples to Engine::pushSamples (AudioSource::Live)
// and register their stop with Engine::addShutdownStep.
#include "divedovodorodo.h"

#include <cstring>
#include <string>

#include "Engine.h"
#include "LogBuffer.h"

namespace dvd {

namespace {

int64_t notAvailable(const std::string &call)
{
    logLine(call + ": live audio is not available in this build");
    return Engine::instance().running() ? 0 : -1;
}

}  // namespace

}  // namespace dvd

extern "C" {

int64_t BuildSoundDeviceList(void)
{
    dvd::notAvailable("BuildSoundDeviceList");
    return 0;
}

int64_t GetSoundDeviceInfo(int64_t index, void *info1024, void *name1024)
{
    if (info1024)
        std::memset(info1024, 0, DVD_TEXT_BLOCK);
    if (name1024)
        std::memset(name1024, 0, DVD_TEXT_BLOCK);
    dvd::notAvailable("GetSoundDeviceInfo " + std::to_string(index));
    return -1;
}

int64_t StartSoundInput(int64_t inputIndex)
{
    return dvd::notAvailable("StartSoundInput " + std::to_string(inputIndex));
}

int64_t StopSoundInput(void)
{
    return dvd::notAvailable("StopSoundInput");
}

int64_t SetAudioStreamingStatus(int64_t source, int64_t sampleRate)
{
    return dvd::notAvailable("SetAudioStreamingStatus " + std::to_string(source) + " " + std::to_string(sampleRate));
}

int64_t SetInputGain(int64_t inputRow, double gain)
{
    return dvd::notAvailable("SetInputGain " + std::to_string(inputRow) + " " + std::to_string(gain));
}

int64_t setSoundOutputVolume(double volume)
{
    return dvd::notAvailable("setSoundOutputVolume " + std::to_string(volume));
}

int64_t SetAptSatelliteRange(double rangeKm)
{
    return dvd::notAvailable("SetAptSatelliteRange " + std::to_string(rangeKm));
}

int64_t GetNumberOfLostPackets(void)
{
    return 0;
}

int64_t CreateUdpAudioListener(int64_t port, int64_t loopback)
{
    return dvd::notAvailable("CreateUdpAudioListener " + std::to_string(port) + " " + std::to_string(loopback));
}

int64_t CloseUdpAudioListener(void)
{
    return dvd::notAvailable("CloseUdpAudioListener");
}

int64_t SendUdpCommand(const void *, int64_t length, int64_t port)
{
    return dvd::notAvailable("SendUdpCommand " + std::to_string(length) + " bytes to port " + std::to_string(port));
}

}  // extern "C"
