#include "PhasingAligner.h"

#include <algorithm>
#include <cmath>

#include "EngineConstants.h"
#include "PulseFold.h"

namespace dvd {

namespace {

// A second look refines a move by at least this much and at most that much:
// its fold holds many more lines than the first look's, which leave it a few
// tenths of a sample off in heavy noise (or where a weak picture's first
// lines are blurred).
constexpr double kSmallestMove = 0.2;
constexpr double kLargestRefinement = 12.0;
// A line's noise is never taken below this (raw units: the quantisation and
// the sampler's ripple), so that clean lines weigh alike.
constexpr double kLeastNoise = 2.0;
// A line counts fully while its noise is at most kFullNoiseToMedian times
// the median line's, and less and less up to kMostNoiseToMedian times, where
// it is refused: a fade broke it. (Weighing the lines that arrived by their
// noise as well would favour one path of a signal that arrives over two.)
constexpr double kFullNoiseToMedian = 1.5;
constexpr double kMostNoiseToMedian = 3.0;
// Most of the lines' weight must lie with the lines whose own pulse lies
// within half a pulse's width of the fold's.
constexpr double kConclusiveShare = 0.8;
// How far from where the lines begin a start seen plainly lies at most, in
// raw samples: a few, and up to half a path delay more over two paths 2 ms
// apart (the later path's keying goes on after the earlier one's). However
// noisy the signal it was seen in: a plain start is placed well or, now and
// then, hundreds of samples off. (Through the standard fading paths at 10
// and 20 dB, of 1120 faxes whose pulse begins the line none put the lines
// closer than 21 samples to half a pulse on; of 960 whose pulse straddles
// the line start, 679 had a start seen plainly, 659 of them within 20
// samples of half a pulse on and 651 within 10.)
constexpr double kSharpStartReach = 20.0;
// ... and where the first pulse's halves look alike (its first half lit by
// a keyed start's last white half-cycle, or a start tone read as noise as
// bright as the pulse), this close.
constexpr double kCloseSharpStartReach = 10.0;
// A line whose level lies this far from the phasing lines' (raw units, a
// quarter of the grey scale) is not folded: the picture, a white line
// before it, or a fade.
constexpr double kOtherLineLevel = 64.0;
// White (raw units).
constexpr double kWhite = 255.0;
// A phasing line shows at least this share of the fold's pulse contrast
// where the fold shows its pulse.
constexpr double kLeastPulseContrast = 0.25;
// Where the phasing lines begin, in levels between a phasing line's (0) and
// its pulse's (1), each read over half a pulse less kEdgeShare of it at an
// edge (two paths smear an edge over a few samples): the first line's end
// lies below kBlackMost; the first pulse's second half at least kWhiteLeast
// and kLeastContrast above the start signal before the pulse. The pulse
// straddles the line start where its first half lies within
// kStraddlingMost of that contrast from the start signal (the start signal
// goes on there); it begins the line where its first half lies at least
// kBeginningLeast of it from the start signal, the start signal does not
// look like a phasing line's end, and the pulse lies in the line where the
// start signal's end puts the first one. (Through the standard fading paths
// at 10 and 20 dB, of 640 faxes whose pulse begins the line none showed
// less than 0.41; of those whose pulse straddles it, most show less than
// 0.3. A lower contrast than kLeastContrast let fades show pulses that
// begin the line as straddling. Seeds 700-799 and 860-919: of 2557 faxes
// whose pulse straddles the line start, 24 showed a whole pulse in another
// line, and 6 of those, each after a first line's end a fade left grey,
// are read right once it no longer counts; of 2560 whose pulse begins the
// line, 78 showed one, and none is read otherwise.)
constexpr double kBlackMost = 0.3;
constexpr double kEdgeShare = 0.15;
constexpr double kWhiteLeast = 0.45;
constexpr double kLeastContrast = 0.3;
constexpr double kStraddlingMost = 0.3;
constexpr double kBeginningLeast = 0.7;
// Where the start signal's end, seen plainly or not, lies within
// kEndAtPulseReach raw samples of where the pulse begins, the pulse
// straddles the line start only where its first half lies within
// kStraddlingPlainly of the contrast from the start signal. (A demodulator
// slow to follow the start signal's last moments can leave a pulse that
// begins the line grey for half its width: through the standard fading
// paths at 10 and 20 dB, one of 1120 faxes whose pulse begins the line
// showed 0.19; of 960 whose pulse straddles it, 8 had the start's end
// there, and the 3 of those their levels read right showed 0.25, -0.09
// and -0.22.)
constexpr double kEndAtPulseReach = 6.0;
constexpr double kStraddlingPlainly = 0.1;
// Where those levels leave it open (a fade dims the pulse, or the start
// signal reads as grey noise, as a tone below the fax band does), the first
// pulse's first half is read as a spread of values: the pulse straddles the
// line start where that spread lies further from its second half's than
// from the start signal's (over a pulse's width before it) by more than
// kSpreadApartLeast of the fold's pulse contrast. (Through the standard
// fading paths at 10 and 20 dB, of 800 faxes whose pulse begins the line
// the levels left 213 open, and none of those came above 0.15; of 960
// whose pulse straddles it, they left 375 open, and 125 of those came above
// 0.25. Over more of the start signal, a pulse that begins the line came
// nearer the cut.) Only where the start signal's end puts the lines within
// two pulses of where either convention begins them: further off, the pulse
// taken for the first may be any of the first few, and its first half's
// spread tells the fade it lies in, not the convention. (Of 1600 faxes
// through the standard fading paths, seeds 700-839, three whose pulse
// begins the line were read as centred so, their ends 281-701 samples off
// either place; three centred ones, 229-701 samples off, were read right
// so.) Nor where a start seen plainly puts the lines within
// kSharpStartReach of where the pulse begins: a fade on the first pulse
// can spread its first half like a keyed start's keying. (Through the
// standard fading paths at 10 and 20 dB, of 1600 faxes with a keyed start
// and a pulse that begins the line, seeds 700-859 and 880-919, 290 came to
// the spread with a start seen plainly there, and two of those were read
// as centred so; of 1920 whose pulse straddles the line start, seeds
// 700-919 and 940-959, none came to it with such a start.)
constexpr double kSpreadApartLeast = 0.25;
constexpr double kSpreadEndReachPulses = 2.0;
constexpr int kSpreadQuantiles = 16;
// Where the start signal's end, seen plainly or not, puts the lines within
// kEndNearStraddlingReach raw samples of half a pulse on, a first half
// that leans to the start signal's spread by kSpreadLeaningLeast says the
// pulse straddles the line start. (Through the standard fading paths at 10
// and 20 dB, of 1120 faxes whose pulse begins the line none put the lines
// closer than 16 samples to half a pulse on.)
constexpr double kEndNearStraddlingReach = 5.0;
constexpr double kSpreadLeaningLeast = 0.1;
// Where it puts them within kEndAtStraddlingReach, the end says so alone
// unless the first pulse shows whole: a fade may leave it too dim to read
// and the start's end not seen plainly, though placed right. (Through the
// standard fading paths at 10 and 20 dB, of 480 keyed starts whose pulse
// straddles the line start, 30 were read as beginning it, and 3 of those
// had their end within 2 samples of half a pulse on and no whole first
// pulse; of the 1120 faxes whose pulse begins the line, none had it
// closer than 16.)
constexpr double kEndAtStraddlingReach = 3.0;

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// How far apart two spreads of values lie: the mean distance between their
// quantiles.
double spreadDistance(std::vector<double> a, std::vector<double> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    auto quantile = [](const std::vector<double> &v, int q) {
        const auto at = static_cast<size_t>((q + 0.5) / kSpreadQuantiles * static_cast<double>(v.size()));
        return v[std::min(at, v.size() - 1)];
    };
    double sum = 0.0;
    for (int q = 0; q < kSpreadQuantiles; ++q)
        sum += std::fabs(quantile(a, q) - quantile(b, q));
    return sum / kSpreadQuantiles;
}

} // namespace

PhasingAligner::PhasingAligner(double lineSamples, double contentLead)
    : lineSamples_(lineSamples), contentLead_(contentLead), fold_(static_cast<size_t>(std::ceil(lineSamples)), 0.0),
      weights_(fold_.size(), 0.0), line_(fold_.size(), 0.0), lineWeights_(fold_.size(), 0.0)
{
}

void PhasingAligner::setLine(double lineSamples, double contentLead)
{
    lineSamples_ = lineSamples;
    contentLead_ = contentLead;
}

void PhasingAligner::begin(double maxShift, bool startSharp, const std::vector<uint8_t> &before)
{
    const size_t lead = std::min(before.size(), onsetLead());
    onset_.assign(before.end() - static_cast<std::ptrdiff_t>(lead), before.end());
    onsetLead_ = lead;
    const size_t bins = static_cast<size_t>(std::ceil(lineSamples_));
    fold_.assign(bins, 0.0);
    weights_.assign(bins, 0.0);
    line_.assign(bins, 0.0);
    lineWeights_.assign(bins, 0.0);
    lineIndex_ = 0;
    content_.clear();
    lastColumn_ = -1.0;
    samples_ = 0;
    foldAnew();
    foldedAnew_ = false;
    maxShift_ = std::min(maxShift, this->maxShift());
    startSharp_ = startSharp;
    moved_ = 0.0;
    pulseLead_ = 0.0;
    pulseBeganTheLine_ = false;
    foldPulse_ = 0.0;
    foldContrast_ = 0.0;
    strays_ = 0;
    looked_ = false;
    folding_ = true;
}

void PhasingAligner::foldAnew()
{
    std::fill(fold_.begin(), fold_.end(), 0.0);
    std::fill(weights_.begin(), weights_.end(), 0.0);
    noises_.clear();
    votes_.clear();
    places_.clear();
    levels_ = {};
    foldFrom_ = samples_;
    nextLook_ = samples_ + lines(kFirstLines);
}

std::optional<double> PhasingAligner::add(const uint8_t *raw, size_t count)
{
    const double scale = static_cast<double>(fold_.size()) / lineSamples_; // the fold's bins span one line
    for (size_t i = 0; i < count && folding_; ++i) {
        // Shared between the two bins either side of the sample's place in its
        // line, as the picture lay before it was moved.
        if (!looked_ && static_cast<size_t>(samples_) < onsetFollow())
            onset_.push_back(raw[i]);
        const double placed = static_cast<double>(samples_) + moved_;
        const auto line = static_cast<int64_t>(std::floor(placed / lineSamples_));
        if (line != lineIndex_) {
            foldLine();
            lineIndex_ = line;
        }
        keepContent(raw[i]);
        ++samples_;
        double at = (placed - static_cast<double>(line) * lineSamples_) * scale;
        auto bin = std::min(static_cast<size_t>(at), fold_.size() - 1);
        double share = std::clamp(at - static_cast<double>(bin), 0.0, 1.0);
        size_t next = (bin + 1) % fold_.size();
        line_[bin] += (1.0 - share) * raw[i];
        lineWeights_[bin] += 1.0 - share;
        line_[next] += share * raw[i];
        lineWeights_[next] += share;
        if (samples_ < nextLook_)
            continue;
        if (std::optional<double> shift = look()) {
            // The rest of these samples were taken before the move.
            samples_ += static_cast<int64_t>(count - i - 1);
            return shift;
        }
    }
    return std::nullopt;
}

void PhasingAligner::foldLine()
{
    // The line's values where it has samples, its level (median) and its
    // noise (the median distance from that level; a phasing line is flat
    // beside its pulse, a faded one scattered).
    std::vector<double> values(line_.size(), 0.0), known;
    known.reserve(line_.size());
    for (size_t b = 0; b < line_.size(); ++b)
        if (lineWeights_[b] > 0.0) {
            values[b] = line_[b] / lineWeights_[b];
            known.push_back(values[b]);
        }
    if (known.size() < line_.size() / 2) {
        // A piece of a line (the picture's first, or the one a move cut).
        std::fill(line_.begin(), line_.end(), 0.0);
        std::fill(lineWeights_.begin(), lineWeights_.end(), 0.0);
        content_.clear();
        return;
    }
    const double level = median(known);
    for (double &v : known)
        v = std::fabs(v - level);
    const double noise = std::max(kLeastNoise, 1.4826 * median(known));
    noises_.push_back(noise);
    const double typical = median(noises_);
    const double weight = std::clamp(
        (kMostNoiseToMedian * typical - noise) / ((kMostNoiseToMedian - kFullNoiseToMedian) * typical), 0.0, 1.0);
    const double vote = weight > 0.0 ? static_cast<double>(linePulse(values, level)) : 0.0;
    // Folded are the lines that arrived whole, at the phasing lines' level,
    // with the pulse where the fold shows it. A line that shows the pulse
    // there, if only faintly through a fade, is one of them; one that shows
    // none, arrived whole or at another level, is past them, and a few such
    // lines in a row end them. A line a fade broke at their level, showing
    // no pulse, tells neither. (A flat line's most distinct window may lie
    // anywhere, even where the pulse does.)
    const bool otherLevel = levels_.count > 0 && std::fabs(level - levels_.sum / levels_.count) > kOtherLineLevel;
    const bool pulseThere = looked_ && pulseContrast(values, level, foldPulse_) / foldContrast_ >= kLeastPulseContrast;
    if (looked_ && (weight == 0.0 || otherLevel || !pulseThere || !nearPulse(vote, foldPulse_))) {
        // Not folded.
        if (pulseThere)
            strays_ = 0;
        else if ((weight > 0.0 || otherLevel) && ++strays_ >= kStrayLines)
            nextLook_ = samples_;
    } else {
        strays_ = 0;
        for (size_t b = 0; b < line_.size(); ++b) {
            fold_[b] += weight * line_[b];
            weights_[b] += weight * lineWeights_[b];
        }
        if (weight > 0.0) {
            votes_.push_back({vote, weight});
            levels_.sum += level;
            levels_.count += 1.0;
        }
        placeLine(values, known.size(), weight);
    }
    std::fill(line_.begin(), line_.end(), 0.0);
    std::fill(lineWeights_.begin(), lineWeights_.end(), 0.0);
    content_.clear();
}

void PhasingAligner::keepContent(uint8_t value)
{
    // A raw sample shows its column, in the middle of the column; a column
    // shown twice counts once.
    const double rawPerColumn = lineSamples_ / kColumns;
    const double column = std::ceil(static_cast<double>(samples_) / rawPerColumn - 1e-9);
    if (column == lastColumn_)
        return;
    lastColumn_ = column;
    const double at = rawPerColumn * (column + 0.5) + moved_ - static_cast<double>(lineIndex_) * lineSamples_;
    content_.push_back({at, static_cast<double>(value)});
}

void PhasingAligner::placeLine(const std::vector<double> &values, size_t known, double weight)
{
    // Only a whole line shows its own pulse to a fraction of a sample: its
    // columns' centre of mass above the line's level, over the pulse and a
    // little either side. A column is the mean over its span, so one that an
    // edge crosses holds its share of the pulse, and the centre owes nothing
    // to where the edges fall between columns, as the edges' fits do (each
    // line's then wavered by a few tenths as the columns fell).
    if (weight <= 0.0 || known < values.size())
        return;
    const std::optional<double> start = pulseStart(values);
    if (!start)
        return;
    const double bins = static_cast<double>(values.size());
    const double width = kPulseShare * lineSamples_;
    const double middle = (*start + 0.5 * kPulseShare * bins) * lineSamples_ / bins;
    std::vector<double> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double level = sorted[sorted.size() / 2];
    double mass = 0.0, moment = 0.0;
    for (const Content &c : content_) {
        const double at = c.at - lineSamples_ * std::round((c.at - middle) / lineSamples_);
        if (std::fabs(at - middle) <= 0.75 * width) {
            mass += c.value - level;
            moment += (c.value - level) * at;
        }
    }
    if (mass == 0.0)
        return;
    places_.push_back({static_cast<double>(lineIndex_), moment / mass - 0.5 * width, weight});
}

size_t PhasingAligner::linePulse(const std::vector<double> &values, double level) const
{
    const size_t n = values.size();
    const auto width = static_cast<size_t>(std::lround(kPulseShare * static_cast<double>(n)));
    double window = 0.0;
    for (size_t i = 0; i < width; ++i)
        window += values[i] - level;
    double best = -1.0;
    size_t first = 0;
    for (size_t s = 0; s < n; ++s) {
        if (std::fabs(window) > best) {
            best = std::fabs(window);
            first = s;
        }
        window += values[(s + width) % n] - values[s];
    }
    return first;
}

double PhasingAligner::pulseContrast(const std::vector<double> &values, double level, double start)
{
    const PulseFold pulse(values);
    double sum = 0.0;
    for (int64_t b = 0; b < pulse.width(); ++b)
        sum += pulse.at(static_cast<int64_t>(std::lround(start)) + b);
    return sum / static_cast<double>(pulse.width()) - level;
}

bool PhasingAligner::nearPulse(double vote, double start) const
{
    // Within half a pulse's width, around the line.
    const auto n = static_cast<double>(fold_.size());
    double apart = std::fmod(std::fabs(vote - start), n);
    apart = std::min(apart, n - apart);
    return apart <= 0.5 * kPulseShare * n;
}

bool PhasingAligner::conclusive(double start) const
{
    // start: where the fold's pulse begins, in bins (signed).
    double total = 0.0, agreeing = 0.0;
    int lines = 0;
    for (const Vote &vote : votes_) {
        total += vote.weight;
        if (nearPulse(vote.start, start)) {
            agreeing += vote.weight;
            ++lines;
        }
    }
    return lines >= kConclusiveLines && agreeing >= kConclusiveShare * total;
}

std::optional<double> PhasingAligner::look()
{
    std::vector<double> mean(fold_.size());
    for (size_t b = 0; b < fold_.size(); ++b)
        mean[b] = weights_[b] > 0.0 ? fold_[b] / weights_[b] : 0.0;
    std::optional<double> start = pulseStart(mean);
    // A black pulse is taken only on lines near white: a fade can leave
    // black lines with a white pulse bright, a little darker just after the
    // pulse, and that darker stretch is no pulse.
    if (start && !looked_) {
        const double level = median(mean);
        if (pulseContrast(mean, level, *start) < 0.0 && level < kWhite - kOtherLineLevel)
            start.reset();
    }
    std::optional<double> shift; // the move still wanted
    if (start)
        shift = *start * lineSamples_ / static_cast<double>(fold_.size()) + contentLead_ + pulseLead_ - moved_;
    if (!looked_) {
        // A pulse centred on the line start begins half a pulse before it.
        // Where the start signal goes on into the first pulse's first half,
        // the convention is that one; where the first pulse is whole, the
        // other. Where fades leave that unclear, a start seen plainly that
        // puts the lines half a pulse on says centred, and so does any start
        // whose end lies just there; otherwise (and where only many lines
        // agreeing can place the picture) the pulse begins the line, as most
        // stations send it.
        const double halfPulse = 0.5 * kPulseShare * lineSamples_;
        const FirstLine firstLine = start ? readFirstLine(mean, *start, *shift) : FirstLine{};
        // (A pulse that lies just short of half a line on then begins a line
        // just past it: the move is the same the other way, a line shorter.)
        const double lead = firstLine.straddled ? halfPulse : 0.0;
        if (shift && (*shift += lead) > maxShift())
            *shift -= lineSamples_;
        // The first move; more lines, folded on, may refine it a little.
        // Beyond the bound the start sets, only when many lines agree.
        if (shift && (std::fabs(*shift) <= maxShift_ || (std::fabs(*shift) <= maxShift() && conclusive(*start)))) {
            looked_ = true;
            pulseLead_ = lead;
            pulseBeganTheLine_ = !firstLine.straddled && firstLine.beganPlainly;
            moved_ += *shift;
            foldPulse_ = *start;
            foldContrast_ = pulseContrast(mean, median(mean), *start);
            nextLook_ = lines(kLastFoldedLine);
            return shift;
        }
        if (samples_ + lines(kMoreLines) <= foldFrom_ + lines(kLastLine)) {
            nextLook_ = samples_ + lines(kMoreLines);
            return std::nullopt;
        }
        // A fade over most of the first lines can leave them all noisy
        // alike, none refused, and the pulse of the few clear ones drowned
        // in the fold: the lines from here on are folded once more, weighed
        // by their own noise.
        if (!foldedAnew_ && samples_ + lines(kLastLine) <= lines(kLastFoldedLine)) {
            foldedAnew_ = true;
            foldAnew();
            return std::nullopt;
        }
    }
    folding_ = false;
    if (looked_ && shift && std::fabs(*shift) >= kSmallestMove && std::fabs(*shift) <= kLargestRefinement)
        return shift;
    return std::nullopt;
}

PhasingAligner::FirstLine PhasingAligner::readFirstLine(const std::vector<double> &fold, double start,
                                                        double shift) const
{
    const double scale = lineSamples_ / static_cast<double>(fold_.size());
    const double half = 0.5 * kPulseShare * lineSamples_;
    // How far the start signal's end lies from where the pulse begins, and
    // from half a pulse on.
    const double endFromBeginning = std::fabs(shift), endFromStraddling = std::fabs(shift + half);
    // The fold's levels: the pulse's and the rest of the line's.
    const Levels levels{median(fold), pulseContrast(fold, 0.0, start)};
    auto mean = [&](double from, double to) -> std::optional<double> {
        const std::optional<std::vector<double>> values = onsetLevels(from, to, levels);
        if (!values)
            return std::nullopt;
        double sum = 0.0;
        for (double v : *values)
            sum += v;
        return sum / static_cast<double>(values->size());
    };
    const double edge = kEdgeShare * half;
    bool whole = false; // the first pulse's halves look alike, after a start unlike them
    // The first phasing line's pulse: the one the start signal goes on to,
    // where the next one follows black (the first line's end).
    for (int j = -1; j <= 1; ++j) {
        const double first = start * scale + j * lineSamples_;
        const std::optional<double> before = mean(first - half, first - edge),
                                    firstHalf = mean(first + edge, first + half - edge),
                                    secondHalf = mean(first + half + edge, first + 2.0 * half),
                                    lineEnd = mean(first + lineSamples_ - half, first + lineSamples_);
        // The first pulse, seen clearly against the start signal before it.
        if (!before || !firstHalf || !secondHalf || !lineEnd || *lineEnd > kBlackMost || *secondHalf < kWhiteLeast ||
            *secondHalf - *before < kLeastContrast)
            continue;
        const double share = (*firstHalf - *before) / (*secondHalf - *before);
        const bool endAtPulse = j == 0 && endFromBeginning <= kEndAtPulseReach;
        if (share <= (endAtPulse ? kStraddlingPlainly : kStraddlingMost))
            return {true, false};
        // Where the start signal looks black, as a phasing line does, this may
        // be the second line's pulse; and a pulse in another line than the
        // one the start's end names is whole in either convention (after a
        // first line whose end a fade left grey, that end looks like the
        // start signal).
        whole = j == 0 && share >= kBeginningLeast && *before > kBlackMost;
        if (endAtPulse)
            return {false, whole};
        break;
    }
    // A first half that the start signal's values spread like, and not the
    // second half's, straddles the line start (unless a start seen plainly
    // ends where the pulse begins), and one that leans that way
    // where the start's end lies half a pulse on; so does any first pulse
    // not seen whole where the start's end lies just there. Else a start
    // seen plainly that puts the lines half a pulse on says so: closely,
    // where the first pulse looks whole.
    const double spread = whole ? -INFINITY : firstHalfSpreadTowardsTheStart(start * scale, levels);
    const bool endNearTheLines = std::min(endFromStraddling, endFromBeginning) <= kSpreadEndReachPulses * 2.0 * half;
    const bool sharpAtThePulse =
        startSharp_ && endFromBeginning < endFromStraddling && endFromBeginning <= kSharpStartReach;
    if ((spread > kSpreadApartLeast && endNearTheLines && !sharpAtThePulse) ||
        (spread > kSpreadLeaningLeast && endFromStraddling <= kEndNearStraddlingReach) ||
        (!whole && endFromStraddling <= kEndAtStraddlingReach))
        return {true, false};
    return {startSharp_ && endFromStraddling < endFromBeginning &&
                endFromStraddling <= (whole ? kCloseSharpStartReach : kSharpStartReach),
            whole && endFromBeginning <= endFromStraddling};
}

double PhasingAligner::firstHalfSpreadTowardsTheStart(double start, const Levels &levels) const
{
    const double half = 0.5 * kPulseShare * lineSamples_;
    const double edge = kEdgeShare * half;
    double most = -INFINITY;
    for (int j = -1; j <= 1; ++j) {
        const double first = start + j * lineSamples_;
        const std::optional<std::vector<double>> startSignal = onsetLevels(first - 2.0 * half, first - edge, levels),
                                                 firstHalf = onsetLevels(first + edge, first + half - edge, levels),
                                                 secondHalf =
                                                     onsetLevels(first + half + edge, first + 2.0 * half, levels);
        if (startSignal && firstHalf && secondHalf)
            most = std::max(most, spreadDistance(*firstHalf, *secondHalf) - spreadDistance(*firstHalf, *startSignal));
    }
    return most;
}

std::optional<std::vector<double>> PhasingAligner::onsetLevels(double from, double to, const Levels &levels) const
{
    const auto a = static_cast<int64_t>(std::lround(from)) + static_cast<int64_t>(onsetLead_);
    const auto b = static_cast<int64_t>(std::lround(to)) + static_cast<int64_t>(onsetLead_);
    if (a < 0 || b > static_cast<int64_t>(onset_.size()) || b <= a)
        return std::nullopt;
    std::vector<double> values;
    for (int64_t i = a; i < b; ++i)
        values.push_back((onset_[static_cast<size_t>(i)] - levels.line) / (levels.pulse - levels.line));
    return values;
}

std::optional<double> PhasingAligner::pulseStart(const std::vector<double> &fold)
{
    const PulseFold pulse(fold);
    if (!pulse.readable())
        return std::nullopt;
    const int64_t first = pulse.mostDistinctWindow();
    const std::optional<double> contrast = pulse.contrast(first);
    if (!contrast)
        return std::nullopt;
    // Each edge where a step fits the fold best, near where the window put it.
    const double up = *contrast > 0.0 ? 1.0 : -1.0;
    const std::optional<PulseFold::Edge> rise = pulse.edge(first, up);
    const std::optional<PulseFold::Edge> fall = pulse.edge(first + pulse.width(), -up);
    if (!rise || !fall)
        return std::nullopt;
    return pulse.startBetween(*rise, *fall);
}

} // namespace dvd
