// Live audio sources (sound devices, the UDP audio listener). They deliver
// their samples through Engine::pushSamples with AudioSource::Live.
#pragma once

namespace dvd {

// Stops every live audio source; called when the engine shuts down. After it
// returns no source calls into the engine any more.
void stopLiveAudio();

}  // namespace dvd
