// Recognises the radiofax start and stop signals in both forms:
//  - keyed: the signal alternates black/white at 300 Hz (IOC 576) or 675 Hz
//    (IOC 288) for the start, 450 Hz for the stop. Heard as the difference of
//    the energy near black and near white in the complex baseband, which
//    unlike the discriminator has no threshold below which noise takes over.
//    Over two paths whose delay is near an odd number of half keying
//    periods (2 ms is 0.6 of a period at 300 Hz) the energies of the two
//    paths' keyings cancel there for as long as the paths are about as
//    strong, while the discriminator follows the stronger path's keying: a
//    start or a stop is heard in either;
//  - plain audio tones at those frequencies below the fax band, seen in the
//    complex baseband (mixed down by the 1900 Hz centre).
// Reports when a start signal has ended and when a stop signal has been
// confirmed, as working-rate sample indices, placed where the start ended and
// the stop began to a sample or two (the picture begins and ends there).
#pragma once

#include <complex>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "BinPowerMeter.h"
#include "ToneEdges.h"
#include "ToneRunTracker.h"

namespace dvd {

struct ControlEvent {
    enum class Kind { StartEnded, StopBegan };
    Kind kind;
    int64_t sample;             // where it takes effect
    double luminanceBias = 0.0; // start only: measured mistuning in luminance units (800 Hz = 1)
    // Start only: the same start signal was reported ended before, where a
    // fade broke it off for a moment; this is where it really ends.
    bool wentOn = false;
    // Start only: the signal shows its end plainly (the keying at full
    // strength up to it and gone after it, the signal going on), so that it
    // places the lines to a few samples; else a fade or two paths may have
    // moved it by many.
    bool sharpEnd = false;
    // Stop only: the signal plainly sets in where it is placed (absent just
    // before, at its strength just after, its power stepping up there), so
    // that it places the end of the line before it to a few samples.
    bool sharpBegin = false;
};

// Energy near white less energy near black over their sum, from the complex
// baseband: +1 for white, -1 for black, 0 on average for noise.
class KeyingContrast {
public:
    explicit KeyingContrast(double rate);
    void process(const std::complex<float> *in, size_t count, float *out);
    // Samples by which the contrast lags its input.
    int64_t delay() const;

private:
    std::complex<float> step_;
    std::complex<float> phasor_{1.0f, 0.0f};
    std::complex<float> white_{0.0f, 0.0f};
    std::complex<float> black_{0.0f, 0.0f};
    float toneSmoothing_;
    float levelSmoothing_;
    float level_ = 0.0f;
    unsigned sinceRenormalised_ = 0;
};

class ControlSignalDetector {
public:
    explicit ControlSignalDetector(double rate);

    // baseband and luminance (0 black, 1 white) hold count samples each,
    // alike in time, starting at stream index firstSample.
    void process(const std::complex<float> *baseband, const float *luminance, size_t count, int64_t firstSample,
                 std::vector<ControlEvent> &events);

    // True while a start signal is confirmed and still going on.
    bool hearingStart() const { return keyedStart_.confirmed() || toneStart_.confirmed(); }

    // The earliest stream index where a stop signal not yet confirmed may
    // still be placed: just before the block under way, or where a run of
    // stop-like blocks that may yet be confirmed began. Before it, the
    // signal is picture for certain.
    int64_t undecidedFrom() const;

    void reset();

private:
    void keyedBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events);
    // Takes the stop bin's value of the block just done (0 where it holds no
    // stop); true while the keying over the confirmation window keeps to the
    // stop rate.
    bool keepsToTheStopRate(std::complex<double> value);
    void toneBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events);
    // A keyed start's end placed anew where its keying's power falls, near
    // `middle`, measured on its last cycles; where it is sharp.
    std::optional<int64_t> keyedEndWhereItsPowerFalls(int64_t middle) const;
    // A keyed start's end placed where the first phasing pulse comes in
    // plainly after the keying, searched near `middle`.
    std::optional<int64_t> keyedEndWherePulseComesIn(int64_t middle) const;
    // How the first phasing pulse comes in at a keyed start's end: the power
    // at the phasing lines' own level just after it against just before it
    // (near 0 where the pulse begins there), and at the pulse's level (near 2:
    // the keying held it half the time).
    struct PulseOnset {
        double lineKept;
        double pulseGrowth;
    };
    std::optional<PulseOnset> pulseOnset(int64_t end) const;
    bool keyedEndIsSharp(int64_t end) const;
    bool keyedEndIsSharp(int64_t end, const std::optional<PulseOnset> &onset) const;
    bool toneEndIsSharp(int64_t end) const;
    bool keyedBeginIsSharp(int64_t begin) const;
    // A keyed stop's beginning placed anew where its power rises, where the
    // one found at `begin` lies too far into the stop's first block to be
    // where it came in.
    int64_t keyedBeginWherePowerRises(int64_t begin) const;
    bool toneBeginIsSharp(int64_t begin) const;
    // Where the phasing lines' carrier sets in after a plain tone at toneHz
    // (baseband) near `coarse`; plain where its first pulse shows coming in.
    std::optional<ToneEdges::Step> faxBandOnset(int64_t coarse, double toneHz) const;
    int64_t sharpWindow() const;

    double rate_;
    KeyingContrast contrastMeter_;
    std::vector<float> contrast_;               // of the samples being processed
    std::vector<float> keying_;                 // the luminance of those samples, -1 black to 1 white
    std::complex<double> phaseSteps_{0.0, 0.0}; // sum of z[n] z*[n-1] over the keyed block under way
    std::complex<float> previous_{0.0f, 0.0f};
    BinPowerMeter keyedMeter_;
    CoherentWindow keyedWindow_;             // of the keyed meter's blocks
    std::complex<double> stopTurn_;          // a keyed stop's phase advance over a block, undone
    std::complex<double> previousStopValue_; // the stop bin's value in the block before
    std::deque<std::complex<double>> stopSteps_;
    BinPowerMeter luminanceMeter_; // the keyed meter's bins and blocks, on the luminance
    CoherentWindow luminanceWindow_;
    BinPowerMeter toneMeter_;
    ToneRunTracker keyedStart_;
    ToneRunTracker keyedStop_;
    ToneRunTracker toneStart_;
    ToneRunTracker toneStop_;
    ToneEdges keyedEdges_;
    ToneEdges luminanceEdges_;  // the keying in the luminance
    ToneEdges toneEdges_;       // the baseband
    double keyedStartHz_ = 0.0; // the start rate heard last
    double toneStartHz_ = 0.0;
    int64_t streamEnd_ = 0; // stream index after the last sample processed
};

} // namespace dvd
