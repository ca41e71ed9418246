// The ALSA and JACK plug-ins that PortAudio loads keep a few allocations
// until the process ends, from modules they unload; LeakSanitizer cannot tell
// them from ours. Allocations made while one of these lives are not reported.
#pragma once

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

class SoundSystemLeaksIgnored {
public:
    SoundSystemLeaksIgnored()
    {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~SoundSystemLeaksIgnored()
    {
        if (__lsan_enable)
            __lsan_enable();
    }
    SoundSystemLeaksIgnored(const SoundSystemLeaksIgnored &) = delete;
    SoundSystemLeaksIgnored &operator=(const SoundSystemLeaksIgnored &) = delete;
};
