// Holds the signal through static crashes. A crash (impulsive noise from a
// thunderstorm) is many times the signal's power for a few milliseconds,
// and in the trough of a fade far above it: it would swing the discriminator
// to its limits, pull the noise measurement and the trellis's envelope down
// for a long while after, and so wash out far more of the picture than the
// samples it hits.
//
// It is found in the audio, where it is shortest (the channel's filter
// spreads it over its own length): samples far above the audio's recent
// power (a single one, or a few together) are zeroed from the first of them
// until a little after the last. What the channel makes of the audio around
// the gap is the signal, its phase intact, fading out where the filter's
// window reaches the gap: the discriminator spoils only the samples the gap
// reaches, and the trellis, deciding across it, keeps to the signal on
// either side (across a gap as long as the channel's spread crash it could
// take a grey whose phase happens to meet the signal after it). A rise that
// lasts longer than a crash does is the signal's own (a fade ending, a
// signal beginning) and is taken up as the audio's level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvd {

class ImpulseBlanker {
public:
    explicit ImpulseBlanker(double rate);

    // Copies the audio into `out`, its crashes zeroed.
    void process(const float *audio, size_t count, std::vector<float> &out);

private:
    float zeroFlagged();
    float followed(float sample, float power);
    float zeroed();

    float smoothing_;          // of the audio's power, per sample
    float recentSmoothing_;    // ... of its recent power
    int64_t guard_;            // samples zeroed after the last one flagged
    int64_t longest_;          // samples zeroed in a row before a rise counts as the signal's own level
    float power_ = 0.0f;       // the audio's mean power, crashes left out
    float recentPower_ = 0.0f; // ... and with them, over a short while
    int64_t zeroFor_ = 0;      // samples still to zero after the last flagged
    int64_t zeroedRun_ = 0;
};

} // namespace dvd
