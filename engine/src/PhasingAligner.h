// Places a picture's columns by its phasing lines. The start signal's end
// tells where a picture begins only to within a few milliseconds in noise
// (and a few samples late even on a clean signal, where the phasing pulse
// continues the keying's last white half-cycle). The phasing lines that
// follow it repeat a white pulse 5 % of a line long at every line's start on
// a black line: folded over a number of lines at the line length, the raw
// samples show that pulse far above the noise, and where it begins is where
// the lines begin. A fold that shows no such pulse (a picture, noise, no
// phasing) or one further off than the start can be wrong by changes nothing,
// unless many lines each show the pulse where the fold does (a start signal
// that fades can end hundreds of samples off).
// Fading leaves some lines at or below the noise: each line is weighed by how
// much of it arrived, from its noise (its spread about its own level) against
// the median line's, and a line far noisier than the others is refused.
// Over two paths each line shows the pulse where the stronger path puts it at
// that moment, and the picture lies where they put it on average: the move is
// refined from all the phasing lines, not only the first few.
// The reverse polarity (a black pulse on white lines) is found alike, and so
// is a pulse centred on the line start (straddling two lines): the fold shows
// it where it shows a pulse that begins the line, but where the phasing
// lines begin tells them apart. The start signal goes on into the first
// pulse's first half where the pulse is centred on the line start, and the
// first pulse is whole where it begins the line: the raw samples around the
// picture's start show which, by their levels, or where a fade dims the
// pulse or the start signal reads as grey noise, by how their values spread
// (the first half spreads as the start signal's do, not as a white pulse's),
// weighed against where the start signal's end put the lines: at the
// pulse's start or half a pulse on; where a fade hides it there, a start
// seen plainly that places the lines closely enough tells them apart, and
// any start whose end lies just half a pulse on.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "LinePeriodFit.h"
#include "PulseFold.h"

namespace dvd {

class PhasingAligner {
public:
    // lineSamples: raw samples a line; contentLead: how far after its own
    // index a raw sample's content lies, on average.
    PhasingAligner(double lineSamples, double contentLead);

    // The first look at the fold, after this many lines; then every few lines
    // until the pulse shows clearly, up to kLastLine; where it did not, once
    // more alike over the lines from there on.
    static constexpr int kFirstLines = 8;
    static constexpr int kMoreLines = 4;
    static constexpr int kLastLine = 24;
    // After the first move the fold takes on the lines that show the pulse
    // where it does, until kStrayLines in a row do not (the picture has
    // begun) or up to kLastFoldedLine, and then refines the move: over a
    // fading path each line shows the pulse as the paths mix at that moment,
    // and only many seconds of lines show it as the picture will.
    static constexpr int kLastFoldedLine = 56;
    static constexpr int kStrayLines = 3;
    // Lines that must each show the pulse where the fold does (and most of
    // the lines' weight with them) before the fold may move a picture
    // further than its start can be wrong by, up to maxShift().
    static constexpr int kConclusiveLines = 12;
    // Raw samples before the picture's start, and from it on, kept to see
    // how the phasing lines begin: as far as a start can be wrong by (half a
    // line) and the first phasing line and a pulse beyond.
    size_t onsetLead() const { return static_cast<size_t>(std::ceil((0.5 + 1.5 * kPulseShare) * lineSamples_)); }
    size_t onsetFollow() const { return static_cast<size_t>(std::ceil((2.5 + 1.5 * kPulseShare) * lineSamples_)); }
    // The furthest a picture's start is ever moved: half a line either way.
    double maxShift() const { return 0.5 * lineSamples_; }

    // The lines as the painter lays them out (raw samples a line, which the
    // slant sets) and the raw samples' content lead, from the next picture on.
    void setLine(double lineSamples, double contentLead);
    // A new picture, whose start may be off by at most maxShift raw samples;
    // startSharp: its start was seen plainly, within maxShift of where it
    // was sent (a fade or two paths can move a start hundreds of samples,
    // and when only tens, it looks as sharp as it did without them unless it
    // was seen plainly). before: the raw samples just before the picture's
    // first (the end of the start signal), up to onsetLead() of them. Where
    // the phasing lines begin against their pulses tells a pulse centred on
    // the line start from one that begins it; where a fade hides that, only
    // a start seen plainly does, however noisy the signal it was seen in, or
    // one whose end lies just half a pulse on.
    void begin(double maxShift, bool startSharp, const std::vector<uint8_t> &before = {});
    // The picture's next raw samples, in order from its first. Where the fold
    // shows the pulse clearly it answers by how many raw samples the picture
    // is to be moved along the signal (positive: it began early) for each raw
    // sample's content to lie where the lines put it, or nothing. The caller
    // moves the picture by that much from its next raw sample on; the fold
    // goes on with more lines and may answer once more, with the small
    // correction they show.
    std::optional<double> add(const uint8_t *raw, size_t count);
    // No placing for the picture under way.
    void cancel() { folding_ = false; }

    bool folding() const { return folding_; }
    // The fold placed the picture and ended: the phasing lines are over.
    bool pastPhasingLines() const { return looked_ && !folding_; }
    // The pulse was taken to be centred on the line start: the picture was
    // placed half a pulse after where the pulse begins.
    bool tookPulseCentred() const { return looked_ && pulseLead_ > 0.0; }
    // The pulse was taken to begin the line, and the first phasing line
    // showed it so plainly: its pulse whole, after a start signal unlike
    // it, where the start signal's end put the lines nearer the pulse's
    // beginning than half a pulse on.
    bool sawPulseBeginTheLine() const { return looked_ && pulseBeganTheLine_; }
    // Half a pulse, in raw samples: how far the two conventions place a
    // picture apart.
    double halfPulse() const { return 0.5 * kPulseShare * lineSamples_; }
    // Where each phasing line folded showed its own pulse, and where the
    // next raw sample lies in lines of the picture as it lay before it was
    // moved: how long the sender's lines are.
    const std::vector<LinePeriodFit::Place> &linePlaces() const { return places_; }
    double nextLine() const { return (static_cast<double>(samples_) + moved_) / lineSamples_; }
    double lineSamples() const { return lineSamples_; }

    // The pulse's start in a fold of a line's values (one a bin), in bins
    // (signed, within half a line of 0), when the fold shows one clearly.
    static std::optional<double> pulseStart(const std::vector<double> &fold);

private:
    std::optional<double> look();
    // What the first phasing line shows of the pulse the fold shows at
    // `start` (bins): whether the line begins halfway through it, by the
    // levels of the first pulse's halves against the start signal's, by how
    // their values spread, and by where the start signal's end put the
    // lines (shift: the move that puts the pulse at the line start); and
    // whether it showed the pulse beginning it plainly (its pulse whole,
    // the start's end nearer the pulse's beginning than half a pulse on).
    struct FirstLine {
        bool straddled = false;
        bool beganPlainly = false;
    };
    FirstLine readFirstLine(const std::vector<double> &fold, double start, double shift) const;
    // The fold's levels: the line's and the pulse's (raw units).
    struct Levels {
        double line;
        double pulse;
    };
    // Where the first phasing line begins halfway through the pulse at
    // `start` (raw samples from the picture's start, or a line either side):
    // how much nearer the pulse's first half spreads as the start signal
    // before it does than as its second half (in the pulse's contrast; the
    // most of the three lines, or minus infinity where none was kept).
    double firstHalfSpreadTowardsTheStart(double start, const Levels &levels) const;
    // The raw samples kept about the picture's start from `from` to `to`
    // (from the picture's start), in levels between the line's (0) and the
    // pulse's (1), where they were kept.
    std::optional<std::vector<double>> onsetLevels(double from, double to, const Levels &levels) const;
    // Starts the fold over from the next line (the line under way goes on).
    void foldAnew();
    void foldLine();
    // Where the line under way shows a pulse, in bins (the window a pulse
    // wide that stands out most from the line's level).
    size_t linePulse(const std::vector<double> &values, double level) const;
    // Keeps the next raw sample's column for the line under way.
    void keepContent(uint8_t value);
    // Keeps where a whole line folded shows its pulse, to a fraction of a sample.
    void placeLine(const std::vector<double> &values, size_t known, double weight);
    bool conclusive(double start) const;
    bool nearPulse(double vote, double start) const;
    // How far a line's values (one a bin) lie above its level (negative:
    // below) over a pulse's width from `start` (bins).
    static double pulseContrast(const std::vector<double> &values, double level, double start);
    int64_t lines(int count) const { return static_cast<int64_t>(std::ceil(count * lineSamples_)); }

    double lineSamples_;
    double contentLead_;
    std::vector<double> fold_;    // the raw samples at each position of the line, summed
    std::vector<double> weights_; // ... and how much of them each position took
    std::vector<double> line_;    // the same for the line under way alone
    std::vector<double> lineWeights_;
    int64_t lineIndex_ = 0;      // of the line under way, as the picture lay before it was moved
    std::vector<double> noises_; // each line's noise (standard deviation, raw units)
    struct Vote {
        double start;  // where the line shows its pulse, in bins
        double weight; // the line's in the fold
    };
    std::vector<Vote> votes_;
    std::vector<LinePeriodFit::Place> places_;
    struct Content {
        double at; // where in the line (raw samples)
        double value;
    };
    std::vector<Content> content_; // the line under way, a column each
    double lastColumn_ = -1.0;
    std::vector<uint8_t> onset_; // the raw samples before the picture's start and its first ones
    size_t onsetLead_ = 0;       // ... how many of them lie before its start
    int64_t samples_ = 0;        // raw samples of the picture so far
    int64_t nextLook_ = 0;       // the fold is looked at when samples_ reaches this
    int64_t foldFrom_ = 0;       // the fold under way began when samples_ was this
    bool foldedAnew_ = false;    // the lines were folded once more after the first looks
    double maxShift_ = 0.0;
    bool startSharp_ = false;
    double moved_ = 0.0;             // raw samples the picture was moved by
    double pulseLead_ = 0.0;         // how far the pulse begins before the line: 0, or half a pulse
    bool pulseBeganTheLine_ = false; // ... 0, and the first phasing line showed it so plainly
    double foldPulse_ = 0.0;         // where the fold showed the pulse at the first move, in bins
    double foldContrast_ = 0.0;      // ... and its contrast there (raw units)
    int strays_ = 0;                 // lines in a row since then that are none of the phasing lines
    struct {
        double sum = 0.0;
        double count = 0.0;
    } levels_;            // of the lines folded
    bool looked_ = false; // the first move is made
    bool folding_ = false;
};

} // namespace dvd
