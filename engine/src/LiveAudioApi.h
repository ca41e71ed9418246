#pragma once

namespace dvd {

// Makes the live sources and puts the APT decoder into the engine's satellite
// slot, once; every call that can start decoding makes sure of it, so that a
// satellite recording decodes as APT whichever call comes first.
void installLiveAudio();

// Whether a sound system still holds a capture thread that a stop left
// behind inside the engine.
bool soundSystemsHoldThreads();

} // namespace dvd
