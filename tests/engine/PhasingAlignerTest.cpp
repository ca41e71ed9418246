// The phasing aligner, on raw lines whose pulse lies where the test puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EngineConstants.h"
#include "PhasingAligner.h"

namespace {

// The level of a phasing line (a pulse 5 % of a line long from
// `pulseStart`, black elsewhere, or reversed) at raw index i, as a raw
// sampler takes it: the line's level at the sample's own fractional place in
// its line, the edges softened over a sample or two.
double phasingLevel(int64_t i, double pulseStart, bool reversed, double line = dvd::kRawPerLine)
{
    const double width = 0.05 * line;
    double p = std::fmod(static_cast<double>(i) - pulseStart, line);
    if (p < 0.0)
        p += line;
    double inside = p <= width ? std::min(p, width - p) : -std::min(p - width, line - p);
    double level = std::clamp(0.5 + inside / 2.0, 0.0, 1.0);
    return reversed ? 1.0 - level : level;
}

struct Placing {
    int answers = 0;
    double left = 0.0; // where the pulse starts once the picture has been moved
    bool folding = false;
};

// Feeds `lines` lines of a picture whose pulse starts at `pulseStart` (in
// pieces, as pictures are written, with noise of `sigma`), its phasing lines
// followed by busy picture lines after `phasingLines`, each `line` raw
// samples long as the painter lays them out; each answer moves the picture,
// as the decoder does, for the raw samples that follow. The picture's start
// was seen plainly unless `startSharp` says otherwise.
Placing place(double pulseStart, int lines, double sigma, double maxShift, bool reversed = false,
              const std::function<double(int64_t)> &level = {}, int phasingLines = std::numeric_limits<int>::max(),
              double line = dvd::kRawPerLine, bool startSharp = true)
{
    dvd::PhasingAligner aligner(dvd::kRawPerLine, 0.0);
    aligner.setLine(line, 0.0);
    aligner.begin(maxShift, startSharp);
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
    Placing placing{0, pulseStart, false};
    const auto total = static_cast<int64_t>(lines * line);
    std::vector<uint8_t> piece;
    for (int64_t i = 0; i < total; i += static_cast<int64_t>(piece.size())) {
        piece.assign(static_cast<size_t>(std::min<int64_t>(1000, total - i)), 0);
        for (size_t k = 0; k < piece.size(); ++k) {
            const int64_t at = i + static_cast<int64_t>(k);
            double v = level ? level(at) : phasingLevel(at, placing.left, reversed, line);
            if (static_cast<double>(at) >= phasingLines * line)
                v = static_cast<int64_t>(std::fmod(static_cast<double>(at), line) / 37) % 2 ? 0.8 : 0.1;
            v = 255.0 * v + (sigma > 0.0 ? noise(random) : 0.0);
            piece[k] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
        if (std::optional<double> early = aligner.add(piece.data(), piece.size())) {
            ++placing.answers;
            placing.left -= *early;
        }
    }
    placing.folding = aligner.folding();
    return placing;
}

} // namespace

// The pulse's start, early or late, fractional, either polarity, clean and
// in heavy noise: the picture is moved to the lines' start, in one move and
// at most one small refinement.
TEST(PhasingAligner, MovesThePictureToWhereTheLinesBegin)
{
    for (double start : {0.0, 5.6, -5.6, 37.25, -118.4, 250.0})
        for (bool reversed : {false, true})
            for (double sigma : {0.0, 150.0}) {
                Placing placing = place(start, dvd::PhasingAligner::kLastFoldedLine + 1, sigma, 300.0, reversed);
                const std::string name =
                    std::to_string(start) + (reversed ? " reversed" : "") + ", noise " + std::to_string(sigma);
                EXPECT_NEAR(placing.left, 0.0, sigma > 0.0 ? 1.0 : 0.2) << name;
                EXPECT_GE(placing.answers, start == 0.0 ? 0 : 1) << name;
                EXPECT_LE(placing.answers, 2) << name;
                EXPECT_FALSE(placing.folding) << name;
            }
}

// The first look places the picture from a few lines; the many lines folded
// on after it place it better, and their correction is made however small
// (here the first lines show the pulse 0.6 samples late, as the start of a
// weak picture's lines can, and the rest where it is).
TEST(PhasingAligner, RefinesTheFirstLookBySubSampleCorrections)
{
    const int lines = dvd::PhasingAligner::kLastFoldedLine + 1;
    dvd::PhasingAligner aligner(dvd::kRawPerLine, 0.0);
    aligner.begin(300.0, true);
    double moved = 0.0; // as the decoder moves the picture along the signal
    int answers = 0;
    std::vector<uint8_t> piece;
    const auto total = static_cast<int64_t>(lines * dvd::kRawPerLine);
    for (int64_t i = 0; i < total; i += static_cast<int64_t>(piece.size())) {
        piece.assign(static_cast<size_t>(std::min<int64_t>(1000, total - i)), 0);
        for (size_t k = 0; k < piece.size(); ++k) {
            const int64_t at = i + static_cast<int64_t>(k);
            const double late = at < dvd::PhasingAligner::kFirstLines * dvd::kRawPerLine ? 0.6 : 0.0;
            piece[k] = static_cast<uint8_t>(std::lround(255.0 * phasingLevel(at, 20.0 + late - moved, false)));
        }
        if (std::optional<double> early = aligner.add(piece.data(), piece.size())) {
            moved += *early;
            ++answers;
        }
    }
    EXPECT_EQ(answers, 2);
    EXPECT_NEAR(20.0 - moved, 0.0, 0.15);
}

// Lines of another length than the nominal, as the painter lays them out at
// the slant a user set: an encoder's lines of 5512 samples at 11025 Hz (0.5
// samples short of half a second), and a sound card 15 % fast. The fold
// follows them, and twenty phasing lines place the picture where its lines
// begin (at the nominal length the pulse of each line lay a sixth of a raw
// sample before the last one's, and the picture where the lines put it on
// average: 1.6 samples early). (The start was not seen plainly: one seen
// plainly 37 samples late would put the lines half a pulse on.)
TEST(PhasingAligner, FoldsTheLinesAtTheLengthTheSlantGivesThem)
{
    for (double slant : {dvd::kRawPerColumn * 5512.0 / 5512.5, 1.15 * dvd::kRawPerColumn})
        for (double start : {0.0, 20.0, -37.25}) {
            const Placing placing = place(start, 30, 0.0, 300.0, false, {}, 20, slant * dvd::kColumns, false);
            EXPECT_NEAR(placing.left, 0.0, 0.2) << "slant " << slant << ", pulse at " << start;
        }
}

// A few phasing lines and then the picture: the fold ends where the lines
// stop showing the pulse, and the picture lies where the phasing lines put it.
TEST(PhasingAligner, EndsTheFoldWhereThePictureBegins)
{
    for (int phasingLines : {12, 20, 40}) {
        const Placing placing =
            place(37.25, phasingLines + dvd::PhasingAligner::kStrayLines + 1, 0.0, 300.0, false, {}, phasingLines);
        EXPECT_NEAR(placing.left, 0.0, 0.2) << phasingLines;
        EXPECT_GE(placing.answers, 1) << phasingLines;
        EXPECT_FALSE(placing.folding) << phasingLines;
    }
}

// What follows the phasing lines, or breaks in on them, line by line.
enum class LineKind {
    Phasing,
    Faded, // over two paths at 10 dB: noise at a grey level, the pulse faint in it
    FlatWhite,
    FlatBlack,
    Wedge, // a picture's first rows: grey steps from black
};

// The phasing lines are over where the picture has begun, and only there:
// a white line, black lines or a picture end them within a few lines; a
// fade that leaves a line at another level, or many lines noisy with the
// pulse faint in them, does not, and the lines that place the picture (and
// measure the sender's line length) are phasing lines alone. (A fade over
// three lines of fifty-six once ended them, and one flat line at 187 in a
// fade; the sender's line length was then fitted over the paths' wander in
// the few lines before, and an exact line read 61 and 105 ppm long.)
TEST(PhasingAligner, EndsThePhasingLinesWhereThePictureBeginsNotInAFade)
{
    struct Run {
        int first;
        LineKind kind;
    };
    struct Case {
        std::string name;
        std::vector<Run> runs; // from each run's first line on, until the next run's
        int phasingLines;      // the lines are over within a few lines after (0: not before the fold ends)
    };
    const int folded = dvd::PhasingAligner::kLastFoldedLine;
    const std::vector<Case> cases = {
        {"a white line, black lines, a picture",
         {{0, LineKind::Phasing}, {20, LineKind::FlatWhite}, {21, LineKind::FlatBlack}, {27, LineKind::Wedge}},
         20},
        {"a picture", {{0, LineKind::Phasing}, {20, LineKind::Wedge}}, 20},
        {"black lines", {{0, LineKind::Phasing}, {40, LineKind::FlatBlack}}, 40},
        {"a fade over three lines", {{0, LineKind::Phasing}, {34, LineKind::Faded}, {37, LineKind::Phasing}}, 0},
        {"a fade over eleven lines", {{0, LineKind::Phasing}, {34, LineKind::Faded}, {45, LineKind::Phasing}}, 0},
        {"one flat line at another level",
         {{0, LineKind::Phasing}, {18, LineKind::FlatWhite}, {19, LineKind::Phasing}},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0.0, 0.35);
        auto kindOf = [&](int64_t line) {
            LineKind kind = LineKind::Phasing;
            for (const Run &run : c.runs)
                if (line >= run.first)
                    kind = run.kind;
            return kind;
        };
        auto level = [&](int64_t i) {
            const auto line = static_cast<int64_t>(static_cast<double>(i) / dvd::kRawPerLine);
            const double at = std::fmod(static_cast<double>(i), dvd::kRawPerLine);
            switch (kindOf(line)) {
            case LineKind::Faded:
                return std::clamp(0.4 + 0.45 * phasingLevel(i, 0.0, false) + noise(random), 0.0, 1.0);
            case LineKind::FlatWhite:
                return 1.0;
            case LineKind::FlatBlack:
                return 0.0;
            case LineKind::Wedge:
                return std::floor(8.0 * at / dvd::kRawPerLine) / 7.0;
            case LineKind::Phasing:
                break;
            }
            return phasingLevel(i, 0.0, false);
        };
        dvd::PhasingAligner aligner(dvd::kRawPerLine, 0.0);
        aligner.begin(12.0, true);
        const auto total = static_cast<int64_t>((folded + 2) * dvd::kRawPerLine);
        double overAt = -1.0; // the line under way when the phasing lines were over
        std::vector<uint8_t> piece;
        for (int64_t i = 0; i < total && overAt < 0.0; i += static_cast<int64_t>(piece.size())) {
            piece.assign(static_cast<size_t>(std::min<int64_t>(500, total - i)), 0);
            for (size_t k = 0; k < piece.size(); ++k)
                piece[k] = static_cast<uint8_t>(std::lround(255.0 * level(i + static_cast<int64_t>(k))));
            aligner.add(piece.data(), piece.size());
            if (aligner.pastPhasingLines())
                overAt = aligner.nextLine();
        }
        if (c.phasingLines > 0) {
            EXPECT_GE(overAt, c.phasingLines);
            EXPECT_LE(overAt, c.phasingLines + dvd::PhasingAligner::kStrayLines + 1);
        } else {
            EXPECT_GE(overAt, folded) << "over at line " << overAt;
        }
        for (const dvd::LinePeriodFit::Place &place : aligner.linePlaces())
            EXPECT_EQ(kindOf(static_cast<int64_t>(place.line)), LineKind::Phasing) << "line " << place.line;
    }
}

// Nothing moves a picture whose lines show no phasing pulse, or one further
// off than its start can be wrong.
TEST(PhasingAligner, LeavesThePictureWhereNoPulseShowsOrTooFarOff)
{
    const int lines = dvd::PhasingAligner::kLastLine + 4;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> grey(0.0, 1.0);
    EXPECT_EQ(place(0.0, lines, 0.0, 300.0, false, [&](int64_t) { return grey(random); }).answers, 0) << "noise";
    EXPECT_EQ(place(0.0, lines, 0.0, 300.0, false, [](int64_t) { return 0.0; }).answers, 0) << "black";
    // A picture: a bright stretch a pulse wide, but on lines busy with detail
    // that each line repeats.
    auto picture = [](int64_t i) {
        double p = std::fmod(static_cast<double>(i), dvd::kRawPerLine);
        return p > 400.0 ? (static_cast<int>(p / 37) % 2 ? 0.8 : 0.1) : phasingLevel(i, 40.0, false);
    };
    EXPECT_EQ(place(0.0, lines, 0.0, 300.0, false, picture).answers, 0) << "picture";
    EXPECT_EQ(place(60.0, dvd::PhasingAligner::kConclusiveLines, 0.0, 40.0).answers, 0)
        << "beyond the bound, before enough lines agree";
    EXPECT_EQ(place(5.0, dvd::PhasingAligner::kFirstLines - 1, 0.0, 40.0).answers, 0) << "too few lines";

    dvd::PhasingAligner cancelled(dvd::kRawPerLine, 0.0);
    cancelled.begin(300.0, true);
    cancelled.cancel();
    std::vector<uint8_t> pulses(static_cast<size_t>(lines * dvd::kRawPerLine));
    for (size_t i = 0; i < pulses.size(); ++i)
        pulses[i] = static_cast<uint8_t>(255.0 * phasingLevel(static_cast<int64_t>(i), 10.0, false));
    EXPECT_FALSE(cancelled.add(pulses.data(), pulses.size()));
}

// A start signal that fades can end hundreds of samples off: a pulse further
// off than the bound the start sets moves the picture once many lines each
// show it where the fold does, as far as half a line either way.
TEST(PhasingAligner, MovesThePictureBeyondItsBoundWhereManyLinesAgree)
{
    for (double start : {60.0, 700.0, -880.0})
        for (double sigma : {0.0, 40.0}) {
            const Placing placing = place(start, dvd::PhasingAligner::kLastLine + 8, sigma, 12.0);
            EXPECT_NEAR(placing.left, 0.0, 1.0) << start << ", noise " << sigma;
            EXPECT_GE(placing.answers, 1) << start << ", noise " << sigma;
        }
}

// Lines a fade broke (noise where the line should be flat) are refused: a
// few of them, whatever they show, neither stand in the way of the many
// lines that agree nor move the picture.
TEST(PhasingAligner, RefusesTheLinesAFadeBroke)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> grey(0.0, 1.0);
    // Every fourth line faded: noise, brighter where its stretch of clicks lies.
    auto faded = [&](int64_t i) {
        const auto line = static_cast<int64_t>(static_cast<double>(i) / dvd::kRawPerLine);
        const double p = std::fmod(static_cast<double>(i), dvd::kRawPerLine);
        if (line % 4 != 3)
            return phasingLevel(i, 300.0, false);
        return p > 900.0 && p < 1000.0 ? 1.0 : grey(random);
    };
    // The test's lines stay where they are, so the picture's start ends up
    // where their pulse lies.
    const Placing placing = place(0.0, dvd::PhasingAligner::kLastLine + 8, 0.0, 12.0, false, faded);
    EXPECT_NEAR(placing.left, -300.0, 1.0);
    EXPECT_EQ(placing.answers, 1);
}

// A fade can leave phasing lines bright and noisy, a little darker just
// after the pulse, as if they were white lines with a black pulse there:
// that darker stretch does not place the picture, the phasing lines the
// fade left clear do. Where the fade lies over most of the first lines, all
// alike noisy, their fold drowns the pulse of the few clear ones, and the
// lines after them are folded once more. (The first moved a picture 87
// samples, the second left one 7 samples where its start put it.)
TEST(PhasingAligner, PlacesThePictureByTheLinesAFadeLeftClear)
{
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> faded; // first and last line of each fade
    };
    const std::vector<Case> cases = {
        {"the first seven lines faded", {{0, 6}}},
        {"a fade over most of the first lines", {{0, 14}, {18, 23}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.3);
        // The signal at raw sample i, its lines' pulse 9 samples late.
        auto level = [&](double i) {
            const auto line = static_cast<int>(i / dvd::kRawPerLine);
            const double p = std::fmod(i - 9.0, dvd::kRawPerLine);
            for (const auto &[first, last] : c.faded)
                if (line >= first && line <= last)
                    return std::clamp((p >= 100.0 && p < 192.0 ? 0.2 : 0.7) + noise(random), 0.0, 1.0);
            return phasingLevel(static_cast<int64_t>(std::lround(i)), 9.0, false);
        };
        dvd::PhasingAligner aligner(dvd::kRawPerLine, 0.0);
        aligner.begin(120.0, true);
        double moved = 0.0; // as the decoder moves the picture along the signal
        int answers = 0;
        const auto total = static_cast<int64_t>((dvd::PhasingAligner::kLastFoldedLine + 1) * dvd::kRawPerLine);
        std::vector<uint8_t> piece;
        for (int64_t i = 0; i < total; i += static_cast<int64_t>(piece.size())) {
            piece.assign(static_cast<size_t>(std::min<int64_t>(1000, total - i)), 0);
            for (size_t k = 0; k < piece.size(); ++k)
                piece[k] = static_cast<uint8_t>(
                    std::lround(255.0 * level(static_cast<double>(i + static_cast<int64_t>(k)) + moved)));
            if (std::optional<double> early = aligner.add(piece.data(), piece.size())) {
                moved += *early;
                ++answers;
            }
        }
        EXPECT_NEAR(moved, 9.0, 1.0);
        EXPECT_GE(answers, 1);
    }
}

// The signal's own blur trails each edge of the pulse (more of it in heavy
// noise), and the picture's edges alike: one path's pulse is read where its
// edges cross half way, as the picture's do, not later where the blur's
// tail drags the centre of the fit.
TEST(PhasingAligner, ReadsOnePathsBlurredPulseWhereItsEdgesCrossHalfWay)
{
    const auto bins = static_cast<size_t>(std::ceil(dvd::kRawPerLine));
    const double width = 0.05 * dvd::kRawPerLine;
    for (double blur : {0.5, 1.0, 2.0}) { // the trailing blur's time constant, in raw samples
        std::vector<double> fold(bins, 0.0);
        double total = 0.0;
        for (int k = 0; k < 40; ++k) {
            const double weight = std::exp(-k / blur);
            total += weight;
            for (size_t b = 0; b < bins; ++b)
                fold[b] += weight * 255.0 * phasingLevel(static_cast<int64_t>(b) - k, 100.0, false);
        }
        for (double &v : fold)
            v /= total;
        // Where the fold crosses half way up, rising near `from` or falling.
        auto halfWay = [&](size_t from, bool rising) {
            size_t b = from;
            while ((fold[b + 1] >= 127.5) != rising)
                ++b;
            return static_cast<double>(b) + (127.5 - fold[b]) / (fold[b + 1] - fold[b]);
        };
        const double expected = 0.5 * (halfWay(90, true) + halfWay(90 + static_cast<size_t>(width), false) - width);
        const std::optional<double> start = dvd::PhasingAligner::pulseStart(fold);
        ASSERT_TRUE(start) << blur;
        EXPECT_NEAR(*start, expected, 0.2) << "blur " << blur << " (half way at " << expected << ")";
    }
}

// Over two paths the fold shows two pulses a path delay apart, each as large
// as its path was strong: the pulse is read at their weighted centre, where
// the picture lies, not at the stronger path's.
TEST(PhasingAligner, ReadsThePulseOfTwoPathsAtTheirWeightedCentre)
{
    const auto bins = static_cast<size_t>(std::ceil(dvd::kRawPerLine));
    for (double delay : {4.0, 7.5}) // a path delay of 1 and 2 ms, in raw samples
        for (double earlier : {0.3, 0.5, 0.7}) {
            std::vector<double> fold(bins);
            for (size_t b = 0; b < bins; ++b)
                fold[b] = 255.0 *
                    (earlier * phasingLevel(static_cast<int64_t>(b), 100.0, false) +
                     (1.0 - earlier) * phasingLevel(static_cast<int64_t>(b), 100.0 + delay, false));
            const std::optional<double> start = dvd::PhasingAligner::pulseStart(fold);
            ASSERT_TRUE(start) << delay << ", " << earlier;
            EXPECT_NEAR(*start, 100.0 + (1.0 - earlier) * delay, 0.2 * delay) << delay << ", " << earlier;
        }
}

// A pulse centred on the line start begins half a pulse before the line,
// and is taken so where a start seen plainly, in little noise, puts the
// lines there (a few samples off, up to 20 over two paths); a start that
// was not seen plainly may lie tens of samples off, as if the pulse were
// centred, and the pulse is taken to begin the line (as most stations send
// it), where many lines agreeing place the picture.
TEST(PhasingAligner, TakesAPulseCentredOnTheLineStartOnlyFromAStartSeenPlainly)
{
    const double half = 0.025 * dvd::kRawPerLine;
    struct Case {
        std::string name;
        double pulseStart; // where the lines put it, as the start placed them
        bool startSharp;
        double left; // where the pulse begins once the picture is placed
    };
    for (const Case &c : {Case{"centred, the start 7 samples late", -half - 7.0, true, -half},
                          Case{"centred, the start 15 early", -half + 15.0, true, -half},
                          Case{"centred, a start not seen plainly", -half - 7.0, false, 0.0},
                          Case{"beginning the line, a start 40 late not seen plainly", -40.0, false, 0.0},
                          Case{"beginning the line, the start 22 late", -22.0, true, 0.0},
                          Case{"beginning the line, the start 30 early", 30.0, true, 0.0}}) {
        const Placing placing = place(c.pulseStart, dvd::PhasingAligner::kLastFoldedLine + 1, 0.0, 12.0, false, {},
                                      std::numeric_limits<int>::max(), dvd::kRawPerLine, c.startSharp);
        EXPECT_NEAR(placing.left, c.left, 1.0) << c.name;
    }
}

// Where the phasing lines begin tells the conventions apart wherever the
// start signal's end was placed: a pulse centred on the line start has the
// start signal (keyed black and white, or a tone read as black or as
// noise) go on into its first half, a pulse that begins the line is whole.
// The first answer moves the picture to where the first line begins. Where
// a fade dims the first pulse to about the start signal's mean level, the
// first half still shows which by how its values spread; where the start's
// keying goes on lighter into it, its spread leans to the start's, and the
// start's end placed half a pulse on says the rest. A first half grey
// where the start's end lies at the pulse's start (a demodulator slow to
// follow the start's last moments) is a whole pulse's. Where the whole
// first pulse is lost in a fade, or its first half is lit as brightly as
// its second (a keyed start's last white half-cycle, a fade), only a start
// seen plainly tells them apart, however noisy the signal it was seen in
// (the bound on the move), or a start whose end lies just where the first
// line begins; else the pulse is taken to begin the line. Where a fade
// leaves the first line's end grey, the second pulse looks whole after it
// in either convention and says nothing.
TEST(PhasingAligner, TellsTheConventionsApartByWhereThePhasingLinesBegin)
{
    const double line = dvd::kRawPerLine;
    const double half = 0.025 * line;
    enum class StartSignal { Keyed, ToneReadBlack, ToneReadAsNoise };
    enum class FirstPulse { Clear, Dimmed, Lost, FirstHalfLit, FirstHalfLighter, FirstHalfGrey, FirstLineEndGrey };
    struct Case {
        std::string name;
        bool centred;
        StartSignal startSignal;
        double startEnd; // where the start signal's end was placed, from where the first line begins
        FirstPulse firstPulse;
        double answer; // the first move
        bool startSharp = false;
    };
    for (const Case &c :
         {Case{"centred, keyed start, its end placed 46 late", true, StartSignal::Keyed, 46.0, FirstPulse::Clear,
               -46.0},
          Case{"centred, start tone, its end placed 300 early", true, StartSignal::ToneReadBlack, -300.0,
               FirstPulse::Clear, 300.0},
          Case{"centred, keyed start, its end placed 700 late", true, StartSignal::Keyed, 700.0, FirstPulse::Clear,
               -700.0},
          Case{"beginning the line, keyed start, its end placed 46 late", false, StartSignal::Keyed, 46.0,
               FirstPulse::Clear, -46.0},
          Case{"beginning the line, start tone, its end placed 150 early", false, StartSignal::ToneReadBlack, -150.0,
               FirstPulse::Clear, 150.0},
          Case{"centred, start tone read as noise, its first pulse dimmed", true, StartSignal::ToneReadAsNoise, 120.0,
               FirstPulse::Dimmed, -120.0},
          Case{"beginning the line, start tone read as noise, its first pulse dimmed", false,
               StartSignal::ToneReadAsNoise, 120.0, FirstPulse::Dimmed, -120.0},
          Case{"centred, its first pulse lost, its end 12 late", true, StartSignal::Keyed, 12.0, FirstPulse::Lost,
               -12.0 - half},
          Case{"centred, its first pulse lost, its end 2 late", true, StartSignal::Keyed, 2.0, FirstPulse::Lost, -2.0},
          Case{"beginning the line, its first pulse lost, its end 2 late", false, StartSignal::Keyed, 2.0,
               FirstPulse::Lost, -2.0},
          Case{"centred, its first pulse lost in a fade, its end seen plainly 5 late", true, StartSignal::Keyed, 5.0,
               FirstPulse::Lost, -5.0, true},
          Case{"beginning the line, its first pulse lost in a fade, its end seen plainly 5 late", false,
               StartSignal::Keyed, 5.0, FirstPulse::Lost, -5.0, true},
          Case{"centred, keyed start, its first half lit, its end seen plainly 4 late", true, StartSignal::Keyed, 4.0,
               FirstPulse::FirstHalfLit, -4.0, true},
          Case{"beginning the line, keyed start, its end seen plainly 25 late", false, StartSignal::Keyed, 25.0,
               FirstPulse::Clear, -25.0, true},
          Case{"centred, keyed start going on lighter into the first half, its end placed 3 late", true,
               StartSignal::Keyed, 3.0, FirstPulse::FirstHalfLighter, -3.0},
          Case{"beginning the line, its first half grey, its end placed 3 late", false, StartSignal::Keyed, 3.0,
               FirstPulse::FirstHalfGrey, -3.0},
          Case{"centred, keyed start, its end placed at the pulse's start", true, StartSignal::Keyed, -half,
               FirstPulse::Clear, half},
          Case{"centred, its first line's end grey, its end 2 late", true, StartSignal::Keyed, 2.0,
               FirstPulse::FirstLineEndGrey, -2.0},
          Case{"beginning the line, its first line's end grey, its end 2 late", false, StartSignal::Keyed, 2.0,
               FirstPulse::FirstLineEndGrey, -2.0}}) {
        const double begins = 3000.0; // the first line, in raw samples of the stream
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 15.0);
        std::uniform_real_distribution<double> noisy(0.0, 1.0);
        auto level = [&](int64_t i) {
            const double at = static_cast<double>(i) - begins;
            if (c.firstPulse == FirstPulse::Lost && at >= -half - 10.0 && at < 2.0 * half + 10.0)
                return std::clamp(0.5 + noise(random) / 60.0, 0.0, 1.0);
            if (c.firstPulse == FirstPulse::FirstHalfLit && at >= -half && at < 0.0)
                return 1.0;
            if (c.firstPulse == FirstPulse::FirstHalfLighter && at >= -half && at < 0.0)
                return i / 6 % 2 ? 0.9 : 0.45;
            if (c.firstPulse == FirstPulse::FirstHalfGrey && at >= 0.0 && at < half)
                return 0.6;
            if (at < 0.0) {
                if (c.startSignal == StartSignal::ToneReadAsNoise)
                    return noisy(random) < 0.5 ? 0.1 : 0.9;
                return c.startSignal == StartSignal::Keyed ? (i / 6 % 2 ? 0.9 : 0.1) : 0.0;
            }
            if (at >= 30 * line)
                return static_cast<int64_t>(std::fmod(at, line) / 37) % 2 ? 0.8 : 0.1;
            const double inLine = std::fmod(at, line);
            const bool white = c.centred ? inLine < half || inLine >= line - half : inLine < 2.0 * half;
            const double dimmed = c.firstPulse == FirstPulse::Dimmed && at < 2.0 * half ? 0.6 : 1.0;
            if (c.firstPulse == FirstPulse::FirstLineEndGrey && !white && at >= line - 3.0 * half && at < line)
                return 0.45;
            return white ? dimmed : 0.0;
        };
        auto byte = [&](int64_t i) {
            return static_cast<uint8_t>(std::clamp(std::lround(255.0 * level(i) + noise(random)), 0L, 255L));
        };
        const auto pictureStart = static_cast<int64_t>(begins + c.startEnd);
        dvd::PhasingAligner aligner(line, 0.0);
        std::vector<uint8_t> before;
        for (int64_t i = pictureStart - static_cast<int64_t>(aligner.onsetLead()); i < pictureStart; ++i)
            before.push_back(byte(i));
        aligner.begin(1000.0, c.startSharp, before);
        std::optional<double> answer;
        std::vector<uint8_t> piece(500);
        for (int64_t i = pictureStart; !answer && i < pictureStart + static_cast<int64_t>(30 * line);
             i += static_cast<int64_t>(piece.size())) {
            for (size_t k = 0; k < piece.size(); ++k)
                piece[k] = byte(i + static_cast<int64_t>(k));
            answer = aligner.add(piece.data(), piece.size());
        }
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_NEAR(*answer, c.answer, 2.0) << c.name;
    }
}
