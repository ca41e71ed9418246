// Measures how long the sender's lines really are from where its phasing
// lines show their pulse, line after line. Senders do not all keep to the
// nominal line time: one that counts a line in whole samples sends 5512 at
// 11025 Hz instead of 5512.5, and a sound card runs tens to hundreds of
// parts per million off. Laid out at the nominal length, such lines show
// their pulse a little earlier or later each line, and the picture that
// follows slants.
//
// The pulse's place in each line against the line's number is fitted by a
// straight line that no few stray lines move (the median of the slopes
// between every two lines, then a weighted least-squares fit over the lines
// that lie near it). Only a fit that is clear answers: enough lines, close
// about the line, a slope far above its own uncertainty and within what
// senders and sound cards plausibly do. Lines of the nominal length, or
// phasing lines too noisy or too few to tell, answer nothing.
#pragma once

#include <optional>
#include <vector>

namespace dvd {

class LinePeriodFit {
public:
    // Where one phasing line showed its pulse: the line's number, the
    // pulse's place in it (raw samples, signed, within half a line) and how
    // much the line counts (0..1).
    struct Place {
        double line;
        double place;
        double weight;
    };

    struct Correction {
        double perLine;     // raw samples each line is longer than laid out (negative: shorter)
        double uncertainty; // of perLine (its standard error)
        // The weighted mean line number of all the places: a fold of those
        // lines at the laid-out length shows the pulse where the fit puts
        // it on that line.
        double meanLine;
        int lines; // the lines the fit holds
    };

    // The fewest lines a fit may hold.
    static constexpr int kLeastLines = 12;
    // The correction must be this many times its own uncertainty.
    static constexpr double kLeastToUncertainty = 5.0;
    // The lines may lie about the fit by this much (robust standard
    // deviation, raw samples) at most.
    static constexpr double kMostSpread = 2.0;
    // A correction smaller than this (of the line) is no correction: two
    // paths half a millisecond apart, fading slowly, move the pulse over
    // the phasing lines by as much as lines 30 parts per million off do
    // (exact lines through the standard fading paths fitted up to 32). One
    // larger than the greatest is no sender's or sound card's.
    static constexpr double kLeastShare = 50e-6;
    static constexpr double kGreatestShare = 1000e-6;

    // The places of lines laid out `lineSamples` raw samples long.
    static std::optional<Correction> fit(const std::vector<Place> &places, double lineSamples);
};

} // namespace dvd
