// Holds the signal through static crashes. A crash (impulsive noise from a
// thunderstorm) is many times the signal's power for a few milliseconds,
// and in the trough of a fade far above it: it would swing the discriminator
// to its limits, pull the noise measurement and the trellis's envelope down
// for a long while after, and so wash out far more of the picture than the
// samples it hits. Samples far above the signal's envelope (a single one, or
// a few together) are replaced, from a little before the first of them (the
// channel's filters spread a crash; the output comes kLookAheadSeconds late
// for that) until a little after the last, by the signal as it went on
// before: its last sample turning on by its last phase step, at the
// envelope's level. A rise that lasts longer than a
// crash does is the signal's own (a fade ending, a signal beginning) and is
// taken up as the envelope.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvd {

class ImpulseBlanker {
public:
    explicit ImpulseBlanker(double rate);

    // Replaces the crashes in place; the samples come out lookAhead() late.
    void process(std::complex<float> *samples, size_t count);

    size_t lookAhead() const { return delayed_.size(); }

private:
    static constexpr size_t kRecent = 4;

    void hold(std::complex<float> &z);

    float envelopeSmoothing_;                  // per sample
    size_t guard_;                             // samples held after the last one flagged
    size_t longest_;                           // samples flagged in a row before they count as the signal's own level
    float envelope_ = 0.0f;                    // mean power of the signal, crashes left out
    std::vector<std::complex<float>> delayed_; // ring of the latest input samples, not yet out
    size_t delayedAt_ = 0;
    int64_t index_ = 0;      // of the next input sample
    int64_t holdUntil_ = -1; // output samples up to this input index are held
    std::array<float, kRecent> recent_{};
    size_t recentAt_ = 0;
    size_t flaggedRun_ = 0;
    std::complex<float> last_{0.0f, 0.0f};
    std::complex<float> step_{0.0f, 0.0f}; // the last phase steps' products over the envelope, averaged a little
};

} // namespace dvd
