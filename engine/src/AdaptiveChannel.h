// The channel's bandwidth, narrowed to the noise: a low-pass on the complex
// channel whose taps move between a set of sharp designs (from the whole
// channel down to a few hundred hertz) as the wanted bandwidth changes, with
// the same delay at every bandwidth. A narrower channel keeps a weak FM
// signal above the discriminator's threshold at the cost of fine detail, so
// it narrows only as far as the measured noise calls for.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace dvd {

class AdaptiveChannel {
public:
    static constexpr size_t kTaps = 45;

    // fullHz: the one-sided width of the channel it gets (no narrowing).
    AdaptiveChannel(double rate, double fullHz);

    // One-sided bandwidth (the half-amplitude point) from now on; fullHz and
    // above: the channel as it comes.
    void setBandwidth(double hz);
    double bandwidth() const { return bandwidthHz_; }
    // Centres the narrowed channel hz from 0 Hz (on a mistuned signal).
    void setCentre(double hz);

    // Filters count samples into `narrow`, kDelay samples late, and puts the
    // input equally late into `whole`.
    void process(const std::complex<float> *in, size_t count, std::complex<float> *narrow, std::complex<float> *whole);

    static constexpr size_t kDelay = (kTaps - 1) / 2;

private:
    // Takes one sample into the rings; returns it as it was kDelay samples ago.
    std::complex<float> store(std::complex<float> z);
    std::complex<float> narrowed(std::complex<float> z);
    void delayLine(const std::complex<float> *in, size_t count, std::complex<float> *narrow,
                   std::complex<float> *whole);
    void mixRing();

    double rate_;
    double fullHz_;
    double bandwidthHz_;
    bool passThrough_ = true;
    double centreRadians_ = 0.0;                // a sample, for the centre
    bool centred_ = false;                      // on a centre other than 0 Hz
    std::complex<double> centreStep_{1.0, 0.0}; // e^{jw} for the centre
    std::complex<double> centre_{1.0, 0.0};     // e^{jwn} for the newest sample
    std::complex<double> delayTurn_{1.0, 0.0};  // e^{-jw kDelay}
    unsigned sinceRenormalised_ = 0;
    int64_t taken_ = 0;       // samples taken so far
    bool mixed_ = false;      // re_ and im_ hold the plain ring moved down by the centre
    std::vector<float> taps_; // padded for the dot product
    // The latest kTaps inputs, twice over so that they always lie in a row,
    // oldest first: as they came, and (while narrowing) moved down by the
    // centre, which the narrowing low-pass then sits on.
    std::vector<std::complex<float>> plain_;
    std::vector<float> re_, im_;
    size_t newest_ = 0;
    std::vector<std::complex<float>> line_; // the ring and a block, when passed through
};

} // namespace dvd
