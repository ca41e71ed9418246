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
#include <vector>

namespace dvd {

class ToneEdges {
public:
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
    // The first sample after such a tone, measured on the half second before.
    int64_t end(int64_t coarse, double hz, double maxOffsetHz, double searchSeconds) const;

private:
    void startAt(int64_t first);

    struct Span {
        int64_t searchFrom, searchTo; // where the edge may lie
        int64_t toneFrom, toneTo;     // where the tone is measured
    };
    bool kept(const Span &span) const;
    int64_t find(const Span &span, bool rising, int64_t coarse, double hz, double maxOffsetHz) const;
    std::complex<float> at(int64_t index) const { return ring_[static_cast<size_t>(index) & mask_]; }
    std::complex<double> mean(const Span &span) const;
    // The phasor (amplitude and phase) at hz of the tone measured from
    // stream index `first` on, its mean taken off.
    std::complex<double> phasor(const std::vector<std::complex<double>> &tone, int64_t first, double hz) const;
    double strongestFrequency(const std::vector<std::complex<double>> &tone, int64_t first, double hz,
                              double maxOffsetHz) const;

    double rate_;
    std::vector<std::complex<float>> ring_; // a power of two long
    size_t mask_;
    int64_t next_ = 0;      // stream index of the next sample
    int64_t validFrom_ = 0; // first stream index kept since the last gap
};

} // namespace dvd
