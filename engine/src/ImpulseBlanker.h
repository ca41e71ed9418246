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
//
// The audio goes through in blocks of kBlock samples, counted from the first
// sample ever, whatever pieces it comes in. While no crash is near, a block's
// power is followed through weights worked out once (a few vector operations,
// not a chain of dependent steps, one a sample) and its samples are tested
// all at once; from a flagged sample to the end of its block, and in every
// block that begins within a crash, the samples are taken one at a time.
//
// The crashes' gaps are told as spans, for the picture to paint over what
// they spoil there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dvd {

class ImpulseBlanker {
public:
    static constexpr size_t kBlock = 8; // two vectors of four

    explicit ImpulseBlanker(double rate);

    // Samples [begin, end), counted from the first sample ever.
    struct Span {
        int64_t begin = 0;
        int64_t end = 0;
    };

    // Copies the audio into `out`, its crashes zeroed.
    void process(const float *audio, size_t count, std::vector<float> &out);
    // The crashes' gaps that ended in the last process(), in order: each
    // span of samples zeroed in a row (it may have begun in an earlier call),
    // but for a run taken up as the signal's own rise.
    const std::vector<Span> &zeroed() const { return zeroed_; }
    // The samples zeroed in a row up to the last process()'s end, if it
    // ended in a run: a crash's gap that may go on, or the signal's rise.
    std::optional<Span> zeroing() const;

private:
    // A one-pole mean (m += a (x - m)) across a block, from the mean before it.
    class BlockMean {
    public:
        explicit BlockMean(float smoothing);

        // The mean before each of the block's samples (x[j] for j < k make
        // the k-th, so a block known up to k gives the first k + 1).
        std::array<float, kBlock> before(float start, const float *x) const;
        // The mean after the whole block.
        float after(float start, const float *x) const;
        // (1 - a)^(kBlock - 1): the least share of the start in any of the block's means.
        float leastCarried() const { return carried_[kBlock - 1]; }
        // a, for a sample taken alone.
        float smoothing() const { return smoothing_; }

    private:
        float smoothing_;
        std::array<float, kBlock> carried_{};          // (1 - a)^k: the start's share of the k-th mean
        std::array<float, kBlock * kBlock> weights_{}; // [j][k]: a (1 - a)^(k - 1 - j) for j < k, else 0
        std::array<float, kBlock> endWeights_{};       // a (1 - a)^(kBlock - 1 - j)
        float endCarried_;                             // (1 - a)^kBlock
    };

    size_t firstCrash(size_t from);
    bool quietBlock() const;
    size_t firstFlagged(size_t from);
    float blanked(float sample, size_t k);
    void endBlock();
    float zeroFlagged(size_t k);
    float followed(float sample, float power, size_t k);
    float zeroed(size_t k);
    void endRun();
    float recentPowerAfter(size_t k) const;

    BlockMean power_;          // the audio's power, followed
    BlockMean recentPower_;    // ... and over a short while
    int64_t guard_;            // samples zeroed after the last one flagged
    int64_t longest_;          // samples zeroed in a row before a rise counts as the signal's own level
    float level_ = 0.0f;       // the audio's mean power, crashes left out: at the block's start while it is followed
    float recentLevel_ = 0.0f; // ... and with them, over a short while, at the block's start
    std::array<float, kBlock> samplePowers_{}; // of the block's samples so far, zeros after
    size_t filled_ = 0;                        // samples of the block so far
    bool followedBlock_ = false;               // the block began with the level followed and holds no crash so far
    int64_t zeroFor_ = 0;                      // samples still to zero after the last flagged
    int64_t zeroedRun_ = 0;
    int64_t blockStart_ = 0; // of the block under way, counted from the first sample ever
    Span run_;               // the samples zeroed in a row so far (zeroedRun_ of them)
    std::vector<Span> zeroed_;
};

} // namespace dvd
