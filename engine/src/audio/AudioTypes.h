// Callbacks shared by the live-audio blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace audio {

// Mono samples, full scale +-1.0, at `sampleRate` Hz.
using SampleSink = std::function<void(const float *samples, size_t count, double sampleRate)>;

// One line for the engine's log.
using LogSink = std::function<void(const std::string &line)>;

} // namespace audio
