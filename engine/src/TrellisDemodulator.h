// Demodulates the radiofax channel below the discriminator's threshold by
// finding the most likely picture, not each sample's frequency on its own.
// A chart is made of runs of one grey, mostly the same as the line before:
// the trellis holds one state per grey level and one that follows the line
// before (as this block decided it), and weighs each path by how well its
// frequencies, with the phase carried along the path, explain the channel
// samples (per-survivor phase tracking), less a cost for each change of grey
// and each change between following and not. Where the noise would make the
// discriminator click, a whole run of samples speaks for its grey at once,
// and a vertical line carries on where the line before had it.
//
// The decision for a sample comes kDecisionDelay samples after it, when the
// paths have merged. It is soft: each survivor keeps, for each of its
// samples, the best other luminance a path it beat had there and by how much
// it won (as a soft-output Viterbi decoder does), and the output lies between
// the two as far as the other was likely (a near tie between black and white
// comes out grey, which is nearer the truth on average than either). The levels run from black to white of the signal
// as tuned (setBias), and come out in the discriminator's luminance units (0 = 1500 Hz, 1 = 2300 Hz, mistuning not
// corrected), so the output can take the luminance's place as it stands. (Levels beyond black and white only give the
// noise more to choose from.)
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "LineLag.h"

namespace dvd {

class TrellisDemodulator {
public:
    static constexpr int kLevels = 16;
    static constexpr size_t kDecisionDelay = 64;

    // rate: samples a second of the channel; maxLineSamples: the longest line.
    TrellisDemodulator(double rate, double maxLineSamples);

    // Samples a line (fractional), as the lines are laid out.
    void setLineLength(double samples);

    // The signal-to-noise ratio measured in the channel (dB): the weaker the
    // signal, the more a change of grey costs.
    void setSignalToNoise(double db);

    // Black and white of the signal lie this far (luminance units) above 0 and 1.
    void setBias(float luminance);

    // Takes count channel samples; writes to out[k] the luminance decided
    // for the sample kDecisionDelay before the k-th of them (nothing is
    // written for samples before the first after a reset).
    void process(const std::complex<float> *baseband, size_t count, float *out);

    // Takes `luminance` as what it decided for its sample `index` (counted
    // since the reset; decided, and within the last line): what a line
    // later follows of the line before (a crash's gap painted over).
    void amendDecided(int64_t index, float luminance);

    // Forgets the paths and the lines seen.
    void reset();

    // Samples taken since the last reset.
    int64_t seen() const { return index_; }

private:
    static constexpr int kStates = kLevels + 1; // the levels, then following the line before
    static constexpr int kFollow = kLevels;

    void step(std::complex<float> sample);
    void measure(std::complex<float> sample);
    // Across a crash's gap (see the .cpp).
    void markAliases(bool inGap, bool refitting);
    void beginRefit(int gapSamples);
    void layAgainstPhases(std::complex<float> sample);
    void refitPhases();
    float lineBefore() const;
    float decide();

    double rate_;
    std::array<float, kLevels> level_{};
    // e^{j w} of each level, its phase step a sample, as real and imaginary parts.
    std::array<float, kLevels> turnRe_{}, turnIm_{};
    float radiansPerLuminance_;
    float changeCost_ = 0.0f, costPerLevel_ = 0.0f, followCost_ = 0.0f; // see setSignalToNoise

    std::array<float, kStates> metric_{};
    // Each survivor's phase, as a unit phasor's real and imaginary parts.
    std::array<float, kStates> phaseRe_{}, phaseIm_{};
    // Each survivor's last kWindow luminances, with, for each, the best
    // other luminance a path it beat had there and by how much it won
    // (log-likelihood; as in a soft-output Viterbi decoder). Slot: sample index
    // modulo kWindow.
    static constexpr size_t kWindow = kDecisionDelay + 1;
    static constexpr size_t kPadded = (kWindow + 7) / 8 * 8; // whole vectors of eight; the rest unused
    struct History {
        std::array<float, kPadded> value;
        std::array<float, kPadded> alternative;
        std::array<float, kPadded> margin;
    };
    // How each state was reached this sample.
    struct Ways {
        std::array<float, kStates> metric;
        std::array<float, kStates> second; // the best of the other ways in
        std::array<uint8_t, kStates> from;
        std::array<uint8_t, kStates> secondFrom;
        std::array<bool, kStates> changed;
        std::array<float, kStates> value;
        std::array<float, kStates> phaseRe, phaseIm; // the phase it brings, moved towards the sample
    };
    void weighLevels(std::complex<float> sample, bool follows, Ways &ways) const;
    void weighFollowing(std::complex<float> sample, float before, Ways &ways) const;
    // Each survivor's grey before its last change; in a crash's gap, the
    // grey of a way that changed just before it halfway to the line before's.
    void trackGrounds(const Ways &ways);
    void meetLineBefore(float before, Ways &ways) const;
    // The histories live in a pool twice the states' number; each state
    // names its own. Each sample every survivor's history is written afresh
    // into one nobody holds: its path's, amended with the path it beat.
    void extendHistories(const Ways &ways);
    std::vector<History> pool_;
    std::array<uint8_t, kStates> historyOf_{}; // each state's history in the pool
    const History &history(int state) const { return pool_[historyOf_[static_cast<size_t>(state)]]; }
    std::vector<float> decided_; // ring of decided luminance, a line long and more
    size_t mask_;
    LineLag line_;      // a line back
    int64_t index_ = 0; // samples taken since the reset

    // Envelope moments for the signal's amplitude and the noise's power.
    double m2_ = 0.0, m4_ = 0.0;
    float gain_ = 0.0f; // 2 A / noise power: what a sample's agreement with a path is worth
    // The phase step of the last luminance followed from the line before.
    float followed_ = std::numeric_limits<float>::quiet_NaN();
    std::complex<float> followTurn_{1.0f, 0.0f};
    float amplitude_ = 1.0f; // A

    // Crash gaps. A sample's agreement is worth evidence_ (gain_, or nothing
    // while the samples after a gap are laid against the phases); a phase
    // moves towards a sample by pullGain_.
    float evidence_ = 0.0f, pullGain_ = 0.0f;
    int blankRun_ = 0;                                // samples in a row far below the mean power
    bool holding_ = false;                            // each path keeps its grey this sample
    int refitLeft_ = 0;                               // samples after a gap still to lay against the phases
    float refitReach_ = 0.0f;                         // the most a phase turns to fit them
    std::array<std::complex<float>, kStates> laid_{}; // those samples against each state's phase
    int sinceGap_ = 0;                                // samples since the last gap (and its refit)
    std::array<int, kStates> sinceChange_{};          // samples since each survivor changed its grey
    std::array<bool, kStates> changedBeforeGap_{};    // ... within kAliasSamples before the last gap
    std::array<float, kStates> grey_{};               // each survivor's grey last sample
    std::array<float, kStates> ground_{};             // ... and before its last change
    std::array<float, kStates> aliasCost_{};          // what changing away from each state costs more now
};

} // namespace dvd
