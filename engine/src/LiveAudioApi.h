#pragma once

namespace dvd {

// Makes the live sources and puts the APT decoder into the engine's satellite
// slot, once; every call that can start decoding makes sure of it, so that a
// satellite recording decodes as APT whichever call comes first.
void installLiveAudio();

// Whether a sound system still holds a thread inside the engine: a capture
// thread left behind at a stop, or a caller's thread whose listing of the
// devices has not returned.
bool soundSystemsHoldThreads();

} // namespace dvd
