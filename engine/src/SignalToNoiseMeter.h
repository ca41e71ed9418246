// Measures the signal-to-noise ratio of a constant-envelope (FM) signal in
// complex noise from the moments of its envelope, M2 = E|z|^2 and
// M4 = E|z|^4: S = sqrt(2 M2^2 - M4), N = M2 - S. The picture carried in the
// frequency does not enter, so fine detail never reads as noise. Measured
// over short stretches and taken as the median of the latest few, so that a
// click or the bottom of a fade moves it only briefly. Brief dips of the
// envelope that a clean signal shows where its phase jumps are no noise:
// where the envelope's median spread reads far cleaner, that is taken. Its
// reader does the same for any ratio from a clean one up, so a stretch whose
// moments already read clean is taken as it is: the median spread could only
// raise it (and it costs two medians a stretch). Samples a crash's gap
// reaches are left out (the gap's dip of the envelope would read as noise and
// switch the decoder's choices where the signal is as strong as beside it);
// a stretch with too few left is passed over.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace dvd {

class SignalToNoiseMeter {
public:
    static constexpr double kStretchSeconds = 0.04;
    static constexpr size_t kStretches = 7;

    // cleanRatio: the ratio from which its reader does the same whatever it reads.
    SignalToNoiseMeter(double rate, double cleanRatio);

    // Measures samples up to the end of the stretch under way; returns how
    // many it took (the ratio may have changed once it ends a stretch).
    size_t push(const std::complex<float> *samples, size_t count);

    // Leaves the samples [begin, end) out, counted from the first pushed
    // (those not yet pushed; spans in order of their begin).
    void leaveOut(int64_t begin, int64_t end);

    // Signal over noise power in the measured band, as a ratio; the lowest
    // value until the first stretches are measured.
    double ratio() const { return ratio_; }
    // Stretches measured so far (the ratio changes only when this does; a
    // stretch mostly left out is not measured).
    size_t stretches() const { return stretches_; }

private:
    void measure(const std::complex<float> *samples, size_t count);
    void finishStretch();
    // Of the stretch just measured (its robust spread may reorder magnitudes_).
    double stretchRatio();
    // Takes a stretch's ratio into the median.
    void take(double ratio);

    struct Span {
        int64_t begin;
        int64_t end;
    };

    size_t stretchLength_;
    double cleanRatio_;
    int64_t pushed_ = 0; // samples pushed so far
    std::deque<Span> leftOut_;
    size_t count_ = 0;    // samples of the stretch under way
    size_t measured_ = 0; // ... not left out
    double m2_ = 0.0;
    double m4_ = 0.0;
    std::vector<float> magnitudes_; // the envelope over the stretch under way
    std::deque<double> recent_;
    double ratio_;
    size_t stretches_ = 0;
};

} // namespace dvd
