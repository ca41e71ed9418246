// The blocks that look a line back: the line lag, the detail keeper, the
// vertical smoother and the trellis demodulator, each on lines whose answer
// is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

#include "CrashConcealer.h"
#include "DetailKeeper.h"
#include "EngineConstants.h"
#include "LineLag.h"
#include "TrellisDemodulator.h"
#include "VerticalSmoother.h"

namespace {

constexpr double kRate = 3675.0;

// Luminance of `lines` lines of `line` samples each (fractional), from a
// picture given by place in the line (in samples) and line number.
std::vector<float> pictureLines(double line, int lines, const std::function<double(double place, int row)> &picture)
{
    std::vector<float> out(static_cast<size_t>(line * lines));
    for (size_t n = 0; n < out.size(); ++n) {
        const int row = static_cast<int>(static_cast<double>(n) / line);
        out[n] = static_cast<float>(picture(static_cast<double>(n) - row * line, row));
    }
    return out;
}

// The whole channel of an FM signal carrying `luminance` (unit amplitude).
std::vector<std::complex<float>> basebandOf(const std::vector<float> &luminance)
{
    std::vector<std::complex<float>> z(luminance.size());
    double phase = 0.0;
    for (size_t n = 0; n < z.size(); ++n) {
        phase += 2.0 * M_PI * (luminance[n] - 0.5) * dvd::kShiftHz / kRate;
        z[n] = std::polar(1.0f, static_cast<float>(phase));
    }
    return z;
}

std::vector<float> withNoise(std::vector<float> x, double sigma, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (float &v : x)
        v += static_cast<float>(noise(random));
    return x;
}

// Root mean square of a - b over the samples of rows [firstRow, lastRow).
double rmsOver(const std::vector<float> &a, const std::vector<float> &b, double line, int firstRow, int lastRow)
{
    double sum = 0.0;
    size_t count = 0;
    for (auto n = static_cast<size_t>(firstRow * line); n < static_cast<size_t>(lastRow * line); ++n, ++count)
        sum += (a[n] - b[n]) * (a[n] - b[n]);
    return std::sqrt(sum / static_cast<double>(count));
}

// Complex noise of the given power added to each sample.
std::vector<std::complex<float>> withChannelNoise(std::vector<std::complex<float>> z, double power, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, std::sqrt(power / 2.0));
    for (std::complex<float> &v : z)
        v += std::complex<float>(static_cast<float>(noise(random)), static_cast<float>(noise(random)));
    return z;
}

// A channel with `gap` samples of nothing every `every` samples, as the crash
// blanker leaves it.
std::vector<std::complex<float>> withGaps(std::vector<std::complex<float>> z, size_t every, size_t gap)
{
    for (size_t at = every; at + gap < z.size(); at += every)
        std::fill_n(z.begin() + static_cast<std::ptrdiff_t>(at), gap, std::complex<float>(0.0f, 0.0f));
    return z;
}

// Discriminator luminance of a channel: the angle of each phase step.
std::vector<float> discriminated(const std::vector<std::complex<float>> &z)
{
    std::vector<float> out(z.size(), 0.5f);
    for (size_t n = 1; n < z.size(); ++n)
        out[n] = static_cast<float>(0.5 + std::arg(z[n] * std::conj(z[n - 1])) * kRate / (2.0 * M_PI * dvd::kShiftHz));
    return out;
}

// What a trellis demodulator decides for each sample of a channel, fed in
// pieces as audio comes (lines of `line` samples, black and white `bias` up).
std::vector<float> trellisDecisions(const std::vector<std::complex<float>> &z, double line, float bias)
{
    constexpr size_t kDelay = dvd::TrellisDemodulator::kDecisionDelay;
    dvd::TrellisDemodulator trellis(kRate, 2.0 * line);
    trellis.setLineLength(line);
    trellis.setBias(bias);
    std::vector<float> decided(z.size(), 0.5f), out(1000);
    for (size_t i = 0; i < z.size(); i += out.size()) {
        const size_t count = std::min(out.size(), z.size() - i);
        std::fill(out.begin(), out.end(), -9.0f);
        trellis.process(z.data() + i, count, out.data());
        for (size_t k = 0; k < count; ++k)
            if (i + k >= kDelay)
                decided[i + k - kDelay] = out[k];
            else
                EXPECT_EQ(out[k], -9.0f) << "no decision before the delay";
    }
    return decided;
}

// Two-pixel stripes as the channel passes them: their fundamental, about
// 905 Hz (the luminance is band-limited by the channel, so a line back is
// read exactly between samples).
double stripes(double place, int)
{
    return 0.5 + 0.5 * std::sin(2.0 * M_PI * 0.246 * place);
}

// A step smoothed over a few samples, as the channel passes it.
double softStep(double x)
{
    return 0.5 + 0.5 * std::tanh(x / 1.5);
}

} // namespace

// A line back to a fraction of a sample, fine detail nearly whole.
TEST(LineLag, ReadsTheRingAFractionalLineBack)
{
    for (double lag : {1837.5, 1846.15, 3675.0, 1840.9})
        for (double cycles : {0.01, 0.12, 0.246}) {
            dvd::LineLag line;
            line.set(lag);
            std::vector<float> ring(8192);
            auto signal = [&](double n) { return std::sin(2.0 * M_PI * cycles * n); };
            for (int64_t n = 0; n < 6000; ++n) {
                ring[static_cast<size_t>(n) & 8191] = static_cast<float>(signal(static_cast<double>(n)));
                if (n > 5000) {
                    ASSERT_NEAR(line.read(ring, 8191, n), signal(static_cast<double>(n) - lag), 0.03)
                        << lag << " samples, " << cycles << " cycles a sample";
                }
            }
        }
}

// Detail the narrowed luminance lost comes back where the lines repeat it;
// detail that is noise, new on every line, stays out; an unnarrowed
// channel (whole and narrow alike) passes unchanged.
TEST(DetailKeeper, GivesBackDetailTheLinesRepeatAndNoNoise)
{
    const double line = 1837.5;
    const int lines = 12;
    const std::vector<float> truth = pictureLines(line, lines, stripes);
    const std::vector<float> flat(truth.size(), 0.5f);

    struct Case {
        const char *name;
        std::vector<float> narrow, wide, expected;
        double within;
    };
    std::vector<float> noiseOnly = withNoise(flat, 0.15, 7);
    for (const Case &c : {Case{"stripes", withNoise(flat, 0.03, 1), withNoise(truth, 0.03, 2), truth, 0.08},
                          Case{"noise", flat, noiseOnly, flat, 0.05}, Case{"unnarrowed", truth, truth, truth, 1e-4}}) {
        dvd::DetailKeeper keeper(kRate, 2.0 * line, {0.7f, 0.0f, 8});
        keeper.setLineLength(line);
        std::vector<float> out = c.narrow;
        const std::vector<std::complex<float>> baseband = basebandOf(c.wide);
        for (size_t i = 0; i < out.size(); i += 1000) // in pieces, as audio comes
            keeper.process(out.data() + i, baseband.data() + i, std::min<size_t>(1000, out.size() - i));
        EXPECT_LT(rmsOver(out, c.expected, line, lines - 4, lines), c.within) << c.name;
    }
}

// Where the signal is weak (a channel at 4.5 dB, whose discriminator clicks)
// and the luminance has lost fine stripes (as the trellis smooths them
// over), the stripes the lines repeat come back, about three fifths of them,
// once averaged over the lines and weighed by their agreement over many
// places (a line's own detail gave back under a third), while the clicks of
// a channel without them stay out.
TEST(DetailKeeper, GivesBackDetailTheLinesRepeatUnderHeavyNoise)
{
    const double line = 1837.5;
    const int lines = 30;
    const std::vector<float> flat(static_cast<size_t>(line * lines), 0.5f);
    const double noisePower = std::pow(10.0, -0.45);
    // The stripes' amplitude in rows [firstRow, lines) of the luminance less 0.5.
    auto stripeAmplitude = [&](const std::vector<float> &luminance, int firstRow) {
        double along = 0.0, across = 0.0;
        size_t count = 0;
        for (auto n = static_cast<size_t>(firstRow * line); n < luminance.size(); ++n, ++count) {
            const int row = static_cast<int>(static_cast<double>(n) / line);
            const double angle = 2.0 * M_PI * 0.246 * (static_cast<double>(n) - row * line);
            along += (luminance[n] - 0.5) * std::sin(angle);
            across += (luminance[n] - 0.5) * std::cos(angle);
        }
        return 2.0 * std::hypot(along, across) / static_cast<double>(count);
    };
    struct Case {
        const char *name;
        std::vector<float> sent;
        double leastAmplitude, mostAmplitude, mostChange;
    };
    for (const Case &c : {Case{"stripes", pictureLines(line, lines, stripes), 0.26, 0.55, 0.3},
                          Case{"noise", flat, 0.0, 0.01, 0.015}}) {
        dvd::DetailKeeper keeper(kRate, 2.0 * line, {0.8f, 0.18f, 32});
        keeper.setLineLength(line);
        const std::vector<std::complex<float>> baseband = withChannelNoise(basebandOf(c.sent), noisePower, 11);
        std::vector<float> out = flat;
        for (size_t i = 0; i < out.size(); i += 1000)
            keeper.process(out.data() + i, baseband.data() + i, std::min<size_t>(1000, out.size() - i));
        const double amplitude = stripeAmplitude(out, lines - 10);
        EXPECT_GE(amplitude, c.leastAmplitude) << c.name << " (sent 0.5)";
        EXPECT_LE(amplitude, c.mostAmplitude) << c.name;
        EXPECT_LT(rmsOver(out, flat, line, lines - 10, lines), c.mostChange) << c.name;
    }
}

// Noise averages out over the lines where the picture keeps from line to
// line; a thin horizontal line, a row that differs, is kept; a clean picture
// passes within a grey level.
TEST(VerticalSmoother, AveragesNoiseOverLinesAndKeepsWhatChanges)
{
    const double line = 1846.15;
    const int lines = 60;
    std::mt19937 random(4);
    std::uniform_real_distribution<double> grey(0.0, 1.0);
    std::vector<double> columns(2000);
    for (double &v : columns)
        v = grey(random) < 0.5 ? 0.1 : 0.9;
    // Vertical structure from columns of 20 samples (smooth edges), and a
    // black row across the picture at row 45.
    auto picture = [&](double place, int row) {
        const auto column = static_cast<size_t>(place / 20.0);
        const double next = columns[column + 1], here = columns[column];
        return row == 45 ? 0.0 : here + (next - here) * softStep(place - 20.0 * static_cast<double>(column) - 18.0);
    };
    const std::vector<float> truth = pictureLines(line, lines, picture);

    for (double sigma : {0.0, 0.1}) {
        dvd::VerticalSmoother smoother(2.0 * line);
        smoother.setLineLength(line);
        std::vector<float> out = sigma > 0.0 ? withNoise(truth, sigma, 9) : truth;
        for (size_t i = 0; i < out.size(); i += 1000)
            smoother.process(out.data() + i, std::min<size_t>(1000, out.size() - i));
        if (sigma == 0.0) {
            EXPECT_LT(rmsOver(out, truth, line, 0, lines), 4e-3) << "clean";
            continue;
        }
        EXPECT_NEAR(std::sqrt(smoother.noise()), sigma, 0.3 * sigma) << "the noise, as measured";
        EXPECT_LT(rmsOver(out, truth, line, 30, 45), 0.5 * sigma) << "rows that keep";
        EXPECT_LT(rmsOver(out, truth, line, 45, 46), 1.3 * sigma) << "the black row";
    }
}

// A chart below the discriminator's threshold (signal and noise of equal
// power in every sample): flat areas, a bar, a thin vertical line three
// samples wide, a grey disc's worth of grey and a black row across. The
// trellis finds them where the discriminator gives mostly noise; a clean
// chart comes out to within two levels (a grey between two levels alternates
// between them) away from its edges (where the line before, read between
// samples, rings a little); a mistuned one with its mistuning, as the discriminator
// reads it. Fed in pieces, as audio comes, after the few zeros a channel
// begins with.
TEST(TrellisDemodulator, FindsTheChartWhereTheDiscriminatorClicks)
{
    const double line = 367.3;
    const int lines = 40;
    auto chart = [](double place, int row) {
        if (row == 25)
            return 0.0;
        if ((place >= 60.0 && place < 120.0) || (place >= 200.0 && place < 203.0))
            return 0.0;
        return place >= 260.0 && place < 320.0 ? 0.6 : 1.0;
    };
    const std::vector<float> truth = pictureLines(line, lines, chart);
    auto decide = [&](const std::vector<std::complex<float>> &z, float bias) {
        return trellisDecisions(z, line, bias);
    };
    const std::vector<std::complex<float>> clean = basebandOf(truth);
    const float level = 1.0f / (dvd::TrellisDemodulator::kLevels - 1);
    for (float bias : {0.0f, 0.1f}) {
        std::vector<float> mistuned = truth;
        for (float &v : mistuned)
            v += bias;
        const std::vector<float> out = decide(basebandOf(mistuned), bias);
        size_t off = 0;
        constexpr size_t kReach = dvd::LineLag::kTaps / 2;
        for (size_t n = kReach; n + dvd::TrellisDemodulator::kDecisionDelay + kReach < truth.size(); ++n)
            if (std::all_of(&truth[n - kReach], &truth[n + kReach + 1], [&](float v) { return v == truth[n]; }))
                off += std::fabs(out[n] - mistuned[n]) > 2.0f * level ? 1 : 0;
        EXPECT_EQ(off, 0u) << "clean, bias " << bias;
    }

    // The channel's filters begin with zeros: silence first must not upset it.
    std::vector<std::complex<float>> noisy = withChannelNoise(clean, 1.0, 3);
    std::fill_n(noisy.begin(), 40, std::complex<float>(0.0f, 0.0f));
    const std::vector<float> out = decide(noisy, 0.0f);
    const double trellisError = rmsOver(out, truth, line, 10, lines - 1);
    const double discriminatorError = rmsOver(discriminated(noisy), truth, line, 10, lines - 1);
    EXPECT_LT(trellisError, 0.25 * discriminatorError) << trellisError << " against " << discriminatorError;
    // The thin line and the black row, over the rows after the first few.
    double thinLine = 0.0, row = 0.0;
    for (int r = 10; r < lines - 1; ++r)
        for (int k = 0; k < 3; ++k)
            thinLine += out[static_cast<size_t>(r * line + 200.5) + static_cast<size_t>(k)] / (3.0 * (lines - 11));
    for (auto n = static_cast<size_t>(25 * line + 10); n < static_cast<size_t>(26 * line - 10); ++n)
        row += out[n] / (line - 20.0);
    EXPECT_LT(thinLine, 0.3) << "thin vertical line";
    EXPECT_LT(row, 0.2) << "black row";
}

// A click (a few samples of impulsive noise far above the signal) on a
// weak signal changes the decisions only near the samples it hits, not the
// lines after it.
TEST(TrellisDemodulator, AClickDamagesOnlyTheSamplesNearIt)
{
    const double line = 367.3;
    const int lines = 60;
    auto chart = [](double place, int row) {
        if (row % 10 == 5)
            return 0.0;
        return (place >= 60.0 && place < 120.0) || (place >= 200.0 && place < 206.0) ? 0.0 : 1.0;
    };
    const std::vector<float> truth = pictureLines(line, lines, chart);
    const std::vector<std::complex<float>> noisy = withChannelNoise(basebandOf(truth), 0.7, 8);
    constexpr size_t kEvery = 1500, kNear = 40;
    std::vector<std::complex<float>> clicked = noisy;
    std::mt19937 random(2);
    std::uniform_real_distribution<float> turn(0.0f, 2.0f * static_cast<float>(M_PI));
    for (size_t at = kEvery; at + 3 < clicked.size(); at += kEvery)
        for (size_t k = 0; k < 3; ++k)
            clicked[at + k] += std::polar(30.0f, turn(random));
    const std::vector<float> without = trellisDecisions(noisy, line, 0.0f);
    const std::vector<float> with = trellisDecisions(clicked, line, 0.0f);
    size_t apart = 0, compared = 0;
    for (size_t n = kEvery; n + dvd::TrellisDemodulator::kDecisionDelay < with.size(); ++n) {
        if (n % kEvery < kNear || n % kEvery >= kEvery - kNear)
            continue;
        ++compared;
        apart += std::fabs(with[n] - without[n]) > 0.25f ? 1 : 0;
    }
    EXPECT_LT(static_cast<double>(apart) / static_cast<double>(compared), 0.01)
        << apart << " of " << compared << " samples away from the clicks changed";
}

// Text-like blocks (8 samples black, 4 white, in bands 12 lines tall) under
// more noise than signal in each sample: where two paths nearly tie, the
// output lies between their greys, which is nearer the truth on average
// than either one.
TEST(TrellisDemodulator, NearTiesComeOutBetweenTheGreys)
{
    const double line = 367.3;
    const int lines = 48;
    std::mt19937 random(11);
    std::vector<int> blocks(32 * 4);
    for (int &b : blocks)
        b = random() % 3 != 0 ? 1 : 0;
    auto text = [&](double place, int row) {
        const auto column = static_cast<int>(place);
        const int band = row / 12;
        if (row % 12 >= 10 || column % 12 >= 8 || column >= 32 * 12)
            return 1.0;
        return blocks[static_cast<size_t>(band * 32 + column / 12)] != 0 ? 0.0 : 1.0;
    };
    const std::vector<float> truth = pictureLines(line, lines, text);
    const std::vector<float> out = trellisDecisions(withChannelNoise(basebandOf(truth), 1.5, 5), line, 0.0f);
    const double error = rmsOver(out, truth, line, 4, lines - 1);
    // The best path's own greys, each at a level or as the line before had
    // it, miss by 0.289 here.
    EXPECT_LT(error, 0.28);
}

// Where the crash blanker took a static crash out of the audio the channel
// is nothing for a dozen samples or two: no sample there tells one grey from
// another, and a path's phase runs on at its level's step. On a weak signal
// carrying bands of greys that lie between the trellis's levels, with such
// gaps every few hundred samples, the grey on either side comes out across
// each gap.
TEST(TrellisDemodulator, CarriesTheGreyAcrossTheGapsCrashesLeave)
{
    const double line = 367.3;
    const int lines = 80;
    auto bands = [](double, int row) {
        constexpr double kGreys[] = {0.11, 0.43, 0.71, 0.9};
        return kGreys[(row / 5) % 4];
    };
    const std::vector<float> truth = pictureLines(line, lines, bands);
    constexpr size_t kEvery = 173, kBefore = 4, kAfter = 8;
    for (size_t gap : {12u, 16u, 20u}) {
        const std::vector<float> out =
            trellisDecisions(withGaps(withChannelNoise(basebandOf(truth), 0.7, 13), kEvery, gap), line, 0.0f);
        size_t wrong = 0, compared = 0;
        for (auto n = static_cast<size_t>(3 * line); n + dvd::TrellisDemodulator::kDecisionDelay < out.size(); ++n) {
            const size_t place = (n + kBefore) % kEvery;
            if (place >= kBefore + gap + kAfter)
                continue;
            ++compared;
            wrong += std::fabs(out[n] - truth[n]) > 0.25f ? 1 : 0;
        }
        // Now and then a wrong grey, as the noise makes one anywhere.
        EXPECT_LE(wrong, compared / 300) << wrong << " of " << compared << " samples in and next to " << gap
                                         << "-sample gaps";
    }
}

// Next to a thin line the trellis often takes a grey between the line and
// the ground for a few samples (cheaper than two changes of grey). Where a
// crash's gap follows, holding that grey across the gap drew it out into a
// streak along the line. Thin vertical lines on white, gaps every 97
// samples, at 1.5 and 3 dB, six noises each: no run of wrong samples as
// long as the bench counts a streak (16).
TEST(TrellisDemodulator, DrawsNoStreakOfTheGreyBesideFineDetailAcrossAGap)
{
    const double line = 367.3;
    const int lines = 60;
    auto thinLines = [](double place, int) { return static_cast<int>(place) % 29 < 2 ? 0.0 : 1.0; };
    const std::vector<float> truth = pictureLines(line, lines, thinLines);
    constexpr size_t kEvery = 97;
    for (double noisePower : {0.5, 0.7})
        for (size_t gap : {14u, 18u}) {
            int longest = 0;
            for (uint32_t seed = 3; seed <= 8; ++seed) {
                const std::vector<float> out = trellisDecisions(
                    withGaps(withChannelNoise(basebandOf(truth), noisePower, seed), kEvery, gap), line, 0.0f);
                int run = 0;
                for (auto n = static_cast<size_t>(3 * line); n + dvd::TrellisDemodulator::kDecisionDelay < out.size();
                     ++n) {
                    run = std::fabs(out[n] - truth[n]) > 0.25f ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            }
            EXPECT_LT(longest, 16) << "noise power " << noisePower << ", " << gap << "-sample gaps";
        }
}

namespace {

struct Concealed {
    std::vector<float> luminance;
    std::vector<uint8_t> plain;
};

// The luminance with the marked spans zeroed (what a gap leaves), the marks
// given ahead, and taken over in calls up to each of `upTo` (the stream's
// samples from index `first` on).
Concealed concealed(const std::vector<float> &luminance, int64_t first, double line,
                    const std::vector<dvd::ImpulseBlanker::Span> &marks, const std::vector<int64_t> &upTo)
{
    Concealed out{luminance, std::vector<uint8_t>(luminance.size(), 1)};
    dvd::CrashConcealer concealer;
    for (const dvd::ImpulseBlanker::Span &span : marks) {
        concealer.mark(span);
        for (int64_t at = span.begin; at < span.end; ++at)
            out.luminance[static_cast<size_t>(at - first)] = 0.0f;
    }
    for (int64_t end : upTo)
        concealer.conceal(out.luminance.data(), out.plain.data(), first, out.luminance.size(), end, line);
    return out;
}

} // namespace

// A chart's columns (the same grey in each line, detail down to five samples
// a cycle) with a thin black line across it, crashes' spans marked in its
// lines: each marked sample comes back as the chart there (from the line
// before, that line's own marks taken over first, or from above the black
// line in the line below it), none other changes, only they are no longer
// plain, and the marks are taken over alike whatever calls the stream comes
// in. A mark whose lines before are no longer held is left as it is.
TEST(CrashConcealer, PaintsTheMarkedSamplesFromTheLinesBefore)
{
    const double line = 1837.5;
    const int64_t first = 1000000;            // the stream's index of the first sample held
    auto chart = [&](double place, int row) { // whole cycles a line: no step where the lines turn
        return row == 3 ? 0.0
                        : 0.5 + 0.25 * std::sin(2.0 * M_PI * 129.0 * place / line) +
                0.2 * std::sin(2.0 * M_PI * 367.0 * place / line + 1.0);
    };
    const std::vector<float> sent = pictureLines(line, 7, chart);
    const auto at = [&](double samples) { return first + static_cast<int64_t>(samples); };
    const std::vector<dvd::ImpulseBlanker::Span> marks = {
        {at(2), at(20)},                          // its lines before not held
        {at(line + 300), at(line + 314)},         // a crash's gap, with the channel's spread
        {at(line + 310), at(line + 330)},         // ... and another overlapping it
        {at(2 * line - 5), at(2 * line + 40)},    // across the lines' turn
        {at(2 * line + 305), at(2 * line + 320)}, // the line after, at the same place
        {at(4 * line + 700), at(4 * line + 720)}, // below the black line
        {at(5 * line + 705), at(5 * line + 730)}, // ... and the line after
        {at(6 * line + 900), at(6 * line + 990)}, // a rise taken for a crash, its whole run
    };
    const int64_t end = first + static_cast<int64_t>(sent.size());
    const Concealed whole = concealed(sent, first, line, marks, {end});
    const auto marked = [&](int64_t index) {
        return std::any_of(marks.begin(), marks.end(), [&](const dvd::ImpulseBlanker::Span &span) {
            return index >= span.begin && index < span.end;
        });
    };
    for (size_t n = 0; n < sent.size(); ++n) {
        const int64_t index = first + static_cast<int64_t>(n);
        const bool taken = marked(index) && index >= at(line);
        if (taken)
            ASSERT_NEAR(whole.luminance[n], sent[n], 0.03) << n;
        else if (!marked(index))
            ASSERT_EQ(whole.luminance[n], sent[n]) << n;
        else
            ASSERT_EQ(whole.luminance[n], 0.0f) << n << ": its lines before are not held";
        ASSERT_EQ(whole.plain[n], taken ? 0 : 1) << n;
    }
    for (const std::vector<int64_t> &upTo : {std::vector<int64_t>{at(line + 305), at(line + 320), end},
                                             {at(line), at(2 * line + 300), at(3 * line), end},
                                             {at(line + 312), at(4 * line + 710), end}}) {
        const Concealed pieces = concealed(sent, first, line, marks, upTo);
        EXPECT_EQ(pieces.luminance, whole.luminance) << upTo.size() << " calls, the first to " << upTo[0] - first;
        EXPECT_EQ(pieces.plain, whole.plain) << upTo.size() << " calls, the first to " << upTo[0] - first;
    }
    const Concealed unmarked = concealed(sent, first, line, {}, {end});
    EXPECT_EQ(unmarked.luminance, sent);
}
