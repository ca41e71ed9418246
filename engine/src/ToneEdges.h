// Finds, to a sample or two, where a steady tone began or ended: a keying
// rate in the luminance or a plain tone in the complex baseband. Block-wise
// detection places these only to within a block; this keeps the last few
// seconds of the signal, measures the tone's amplitude and phase well inside
// it, and takes the change point of the signal's projection on that tone:
// outside the tone the projection averages zero, inside it the tone's
// amplitude.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dvd {

class ToneEdges {
public:
    // How long a tone is measured beside the searched stretch.
    static constexpr double kMeasureSeconds = 0.5;

    // Keeps historySeconds of the signal at rate.
    ToneEdges(double rate, double historySeconds);

    // Appends count samples from stream index `first` on (a gap forgets the history).
    void push(const std::complex<float> *samples, size_t count, int64_t first);
    void push(const float *samples, size_t count, int64_t first);

    // The first sample of a tone near hz (within maxOffsetHz: mistuning moves
    // plain audio tones) that block-wise detection put at `coarse`, searched
    // within searchSeconds either side; `coarse` when that stretch or half a
    // second of the tone after it is not kept.
    int64_t begin(int64_t coarse, double hz, double maxOffsetHz, double searchSeconds) const;
    // The first sample after such a tone, measured on the measureSeconds
    // before the stretch (a tone whose phase turns, as a keying over a
    // fading path does, is measured on less than the half second).
    int64_t end(int64_t coarse, double hz, double maxOffsetHz, double searchSeconds,
                double measureSeconds = kMeasureSeconds) const;

    // How strongly a tone at hz shows in the `window` samples just before
    // `at` and in those just after it, against its mean strength over the
    // half second before (each stretch of `window` samples taken on its own,
    // its own mean taken out, so that a phase that turns over the half
    // second, as a fading path's does, counts alike). Near 1 and near 0 where
    // the tone ends at `at`; nothing where that is not kept.
    struct Strengths {
        double before;
        double after;
    };
    std::optional<Strengths> strengthsAround(int64_t at, double hz, int64_t window) const;
    // The same where a tone begins at `at`, against its mean strength over
    // the half second after: near 0 and near 1.
    std::optional<Strengths> strengthsAroundOnset(int64_t at, double hz, int64_t window) const;
    // The mean power at hz over `window` samples centred on each sample
    // from `from` up to `to`, where kept.
    std::optional<double> powerAt(int64_t from, int64_t to, double hz, int64_t window) const;
    // The mean power of the samples from `from` up to `to`, where kept.
    std::optional<double> power(int64_t from, int64_t to) const;

    // Where a tone at hz sets in, searched within searchSeconds either side
    // of `coarse`: its power over `window` samples centred on each sample,
    // the change point of that power against the level halfway (in
    // decibels) between the quarter second before the stretch and the
    // strongest it holds over a window beginning in the stretch (a pulse
    // holds only so long). `plain` where what it holds is at least ten
    // times the level before, and the power steps plainly across the
    // change point (well above the level halfway just after it, well below
    // just before it), as a fade that brings the tone up slowly does not;
    // `after`: its mean power over the tenth of a second after the
    // stretch. Nothing where the stretch is not kept.
    struct Step {
        int64_t at;
        bool plain;
        double after;
    };
    std::optional<Step> rise(int64_t coarse, double hz, int64_t window, double searchSeconds) const;
    // The same where the tone ends: the level where it is not is that of
    // the tenth after the stretch, and it holds its strongest over a window
    // ending in the stretch.
    std::optional<Step> fall(int64_t coarse, double hz, int64_t window, double searchSeconds) const;

private:
    void startAt(int64_t first);
    std::optional<Step> step(int64_t coarse, double hz, int64_t window, double searchSeconds, bool rising) const;
    // The power at hz over `window` samples centred on each sample from
    // `from` up to `to`, summed: element k holds the sum up to from + k.
    std::vector<double> windowPowers(int64_t from, int64_t to, double hz, int64_t window) const;

    struct Span {
        int64_t searchFrom, searchTo; // where the edge may lie
        int64_t toneFrom, toneTo;     // where the tone is measured
    };
    bool kept(const Span &span) const;
    int64_t find(const Span &span, bool rising, int64_t coarse, double hz, double maxOffsetHz) const;
    std::complex<float> at(int64_t index) const { return ring_[static_cast<size_t>(index) & mask_]; }
    std::complex<double> mean(const Span &span) const;
    // The tone where it is measured, its mean taken off.
    std::vector<std::complex<double>> toneWithoutMean(const Span &span) const;
    // The phasor (amplitude and phase) at hz of the tone measured from
    // stream index `first` on, its mean taken off.
    std::complex<double> phasor(const std::vector<std::complex<double>> &tone, int64_t first, double hz) const;
    double strongestFrequency(const std::vector<std::complex<double>> &tone, int64_t first, double hz,
                              double maxOffsetHz) const;
    bool kept(int64_t from, int64_t to) const;
    // The tone's strength in the `window` samples either side of `at`
    // against its mean over the half second from `typicalFrom` on.
    std::optional<Strengths> strengthsAgainst(int64_t at, double hz, int64_t window, int64_t typicalFrom) const;
    // The tone's amplitude at hz over the samples from `from` up to `to`, their own mean taken off.
    double amplitudeOver(int64_t from, int64_t to, double hz) const;

    double rate_;
    std::vector<std::complex<float>> ring_; // a power of two long
    size_t mask_;
    int64_t next_ = 0;      // stream index of the next sample
    int64_t validFrom_ = 0; // first stream index kept since the last gap
};

} // namespace dvd
