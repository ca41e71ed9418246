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
// raise it (and it costs two medians a stretch).
#pragma once

#include <complex>
#include <cstddef>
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

    // Signal over noise power in the measured band, as a ratio; the lowest
    // value until the first stretches are measured.
    double ratio() const { return ratio_; }
    // Stretches measured so far (the ratio changes only when this does).
    size_t stretches() const { return stretches_; }

private:
    void finishStretch();

    size_t stretchLength_;
    double cleanRatio_;
    size_t count_ = 0;
    double m2_ = 0.0;
    double m4_ = 0.0;
    std::vector<float> magnitudes_; // the envelope over the stretch under way
    std::deque<double> recent_;
    double ratio_;
    size_t stretches_ = 0;
};

} // namespace dvd
