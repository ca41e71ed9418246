// Live audio sources (sound devices, the UDP audio listener). They deliver
// their samples through Engine::pushSamples with AudioSource::Live.
#pragma once

#include <memory>

#include "SatelliteLineDecoder.h"

namespace dvd {

// The satellite (APT) line decoder the engine installs when it is made.
std::unique_ptr<SatelliteLineDecoder> makeSatelliteDecoder();

// Stops every live audio source; called when the engine shuts down. After it
// returns no source calls into the engine any more.
void stopLiveAudio();

}  // namespace dvd
