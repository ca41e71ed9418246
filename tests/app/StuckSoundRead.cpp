// Preloaded into a run of the program: once the file that
// RIVADUR_STUCK_READ_FILE names exists, the next read of a capture from the
// sound server stays inside the sound library for good, as a read that waits
// on a lock of the library's own thread does; the server answers all the
// while, and every other read goes through.
#include "SoundLibraryRead.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

namespace {

std::atomic<bool> oneHeld{false};

bool holdsThisRead()
{
    const char *trigger = std::getenv("RIVADUR_STUCK_READ_FILE");
    return trigger && ::access(trigger, F_OK) == 0 && !oneHeld.exchange(true);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pa_simple_read(pa_simple *stream, void *data, size_t bytes,
                                                                     int *error)
{
    if (holdsThisRead())
        for (;;)
            ::pause();
    return soundLibraryRead(stream, data, bytes, error);
}
