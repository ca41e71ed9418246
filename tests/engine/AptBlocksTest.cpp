// The APT demodulator, the picture levels and the picture noise filter, each
// on a signal whose answer is known.
#include "apt/AptDemodulator.h"
#include "apt/AptFormat.h"
#include "apt/AptLevels.h"
#include "apt/AptNoiseFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The subcarrier at `mistuneHz` off 2400 Hz (drifting by `driftHz` over the
// signal), amplitude-modulated by `amplitude(t)`, with white noise of `sigma`.
std::vector<float> amSignal(double rate, double seconds, double mistuneHz, double driftHz,
                            const std::function<double(double)> &amplitude, double sigma, uint32_t seed = 3)
{
    std::vector<float> out(size_t(rate * seconds));
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, sigma > 0.0 ? sigma : 1.0);
    double phase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / rate;
        phase += 2.0 * M_PI * (apt::kSubcarrierHz + mistuneHz + driftHz * t / seconds) / rate;
        out[n] = float(amplitude(t) * std::sin(phase) + (sigma > 0.0 ? gauss(random) : 0.0));
    }
    return out;
}

double mean(const std::vector<float> &x, size_t from, size_t to)
{
    return std::accumulate(x.begin() + long(from), x.begin() + long(to), 0.0) / double(to - from);
}

double variance(const std::vector<float> &x, size_t from, size_t to)
{
    const double m = mean(x, from, to);
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (x[i] - m) * (x[i] - m);
    return sum / double(to - from);
}

} // namespace

// A subcarrier far off and drifting is locked within half a second at any
// rate: the envelope then follows the modulation at unit gain and next to
// nothing is left in quadrature (the drift holds the loop a few hundredths
// of a radian behind).
TEST(AptDemodulator, LocksOnAMistunedDriftingSubcarrier)
{
    for (double rate : {8000.0, 11025.0, 48000.0})
        for (double mistune : {-100.0, -35.0, 0.0, 60.0}) {
            apt::AptDemodulator demodulator(rate);
            auto amplitude = [](double t) { return 0.3 + 0.2 * std::sin(2.0 * M_PI * 7.0 * t); };
            const std::vector<float> audio = amSignal(rate, 3.0, mistune, 10.0, amplitude, 0.0);
            std::vector<float> envelope, quadrature;
            demodulator.process(audio.data(), audio.size(), envelope, quadrature);
            ASSERT_EQ(envelope.size(), quadrature.size());
            const double envelopeRate = demodulator.envelopeRate();
            double worst = 0.0, worstQuadrature = 0.0;
            for (size_t n = size_t(0.5 * envelopeRate); n < envelope.size(); ++n) {
                const double t = (double(n) - demodulator.delay()) / envelopeRate;
                worst = std::max(worst, std::fabs(envelope[n] - amplitude(t)));
                worstQuadrature = std::max(worstQuadrature, std::fabs(double(quadrature[n])));
            }
            EXPECT_LT(worst, 0.01) << rate << " Hz, " << mistune << " Hz off";
            EXPECT_LT(worstQuadrature, 0.02) << rate << " Hz, " << mistune << " Hz off";
            EXPECT_NEAR(demodulator.mistuningHz(), mistune + 10.0, 0.5) << rate << " Hz, " << mistune << " Hz off";
            EXPECT_GT(demodulator.lock(), 0.95);
        }
}

// In noise, a dark stretch (the subcarrier at a tenth of its full amplitude)
// keeps its level, where the magnitude would be lifted far above it, and the
// quadrature carries as much noise as the envelope: the noise reference.
TEST(AptDemodulator, DarkLevelsStayUnbiasedAndQuadratureMeasuresTheNoise)
{
    const double rate = 11025.0;
    apt::AptDemodulator demodulator(rate);
    const std::vector<float> audio = amSignal(
        rate, 6.0, 35.0, 0.0, [](double t) { return std::fmod(t, 1.0) < 0.5 ? 0.5 : 0.05; }, 0.15);
    std::vector<float> envelope, quadrature;
    demodulator.process(audio.data(), audio.size(), envelope, quadrature);
    std::vector<float> dark, darkMagnitude;
    for (size_t n = size_t(rate); n < envelope.size(); ++n) {
        const double t = double(n) / rate;
        if (std::fmod(t, 1.0) > 0.6 && std::fmod(t, 1.0) < 0.9) {
            dark.push_back(envelope[n]);
            darkMagnitude.push_back(std::hypot(envelope[n], quadrature[n]));
        }
    }
    EXPECT_NEAR(mean(dark, 0, dark.size()), 0.05, 0.01);
    EXPECT_GT(mean(darkMagnitude, 0, darkMagnitude.size()), 0.1);
    const size_t half = envelope.size() / 2;
    std::vector<float> darkOnly(dark);
    const double envelopeNoise = variance(darkOnly, 0, darkOnly.size());
    const double quadratureNoise = variance(quadrature, half, envelope.size());
    EXPECT_NEAR(quadratureNoise / envelopeNoise, 1.0, 0.15);
}

namespace {

constexpr size_t kColumns = 830;

struct FilterRun {
    double errorBefore = 0.0; // mean square against the picture, over the measured lines
    double errorAfter = 0.0;
    std::vector<std::vector<double>> errors; // of the measured lines, after filtering
};

// Lines of `picture(line, column)` with white noise of `sigma` in the
// columns and, independently, in the quadrature, each filtered with the line
// after it; the filter learns for 30 lines, the errors are measured over the
// `measured` after.
FilterRun filterLines(const std::function<double(int, size_t)> &picture, double sigma,
                      apt::AptNoiseFilter *filter = nullptr, int measured = 10)
{
    apt::AptNoiseFilter own(kColumns);
    apt::AptNoiseFilter &f = filter ? *filter : own;
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0.0, sigma > 0.0 ? sigma : 1.0);
    const int lines = 30 + measured;
    std::vector<std::vector<float>> noisy(size_t(lines) + 1), quadrature(size_t(lines) + 1);
    for (int line = 0; line <= lines; ++line)
        for (size_t c = 0; c < kColumns; ++c) {
            noisy[size_t(line)].push_back(float(picture(line, c) + (sigma > 0.0 ? gauss(random) : 0.0)));
            quadrature[size_t(line)].push_back(float(sigma > 0.0 ? gauss(random) : 0.0));
        }
    FilterRun run;
    const double share = 1.0 / (double(measured) * kColumns);
    for (int line = 0; line < lines; ++line) {
        std::vector<float> columns = noisy[size_t(line)];
        f.filter(columns.data(), quadrature[size_t(line)].data(), noisy[size_t(line) + 1].data());
        if (line < 30)
            continue;
        std::vector<double> &error = run.errors.emplace_back(kColumns);
        for (size_t c = 0; c < kColumns; ++c) {
            const double truth = picture(line, c), before = noisy[size_t(line)][c] - truth;
            error[c] = columns[c] - truth;
            run.errorBefore += before * before * share;
            run.errorAfter += error[c] * error[c] * share;
        }
    }
    return run;
}

double smoothPicture(int line, size_t c)
{
    return 0.5 + 0.3 * std::sin(2.0 * M_PI * double(c) / 97.0 + line / 13.0) + (c > 400 ? 0.1 : -0.1);
}

// Two-column stripes: the finest detail a line can hold, at the top of its spectrum.
double stripes(int, size_t c)
{
    return (c / 2) % 2 ? 0.8 : 0.2;
}

} // namespace

TEST(AptNoiseFilter, CleanLinesPassUnchanged)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> grey(0.0, 1.0);
    std::vector<float> texture(kColumns);
    for (float &v : texture)
        v = float(grey(random));
    for (auto picture : {std::function<double(int, size_t)>(smoothPicture), std::function<double(int, size_t)>(stripes),
                         std::function<double(int, size_t)>([&](int, size_t c) { return texture[c]; })})
        EXPECT_LT(filterLines(picture, 0.0).errorAfter, 1e-9);
}

// A smooth picture loses most of its noise; stripes at the very top of the
// spectrum, where the picture's power stands above the noise, keep theirs
// and their contrast; noise alone is mostly taken out.
TEST(AptNoiseFilter, RemovesNoiseWhereThePictureHasNoDetail)
{
    const FilterRun smooth = filterLines(smoothPicture, 0.15);
    EXPECT_LT(smooth.errorAfter, smooth.errorBefore / 8.0);

    const FilterRun fine = filterLines(stripes, 0.15);
    EXPECT_LT(fine.errorAfter, fine.errorBefore);
    apt::AptNoiseFilter filter(kColumns);
    filterLines(stripes, 0.15, &filter);
    EXPECT_GT(filter.weight(kColumns / 2), 0.9) << "the stripes' frequency";

    const FilterRun noise = filterLines([](int, size_t) { return 0.5; }, 0.15);
    EXPECT_LT(noise.errorAfter, noise.errorBefore / 5.0);
}

namespace {

// A texture alike in every direction: waves of random direction and phase
// from 0.02 to 3 radians a pixel, the finer the weaker.
std::function<double(int, size_t)> isotropicTexture()
{
    struct Wave {
        double alongLine, acrossLines, phase, amplitude;
    };
    std::mt19937 random(17);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<Wave> waves;
    for (int m = 0; m < 60; ++m) {
        const double frequency = 0.02 * std::pow(150.0, uniform(random));
        const double direction = 2.0 * M_PI * uniform(random);
        waves.push_back({frequency * std::cos(direction), frequency * std::sin(direction), 2.0 * M_PI * uniform(random),
                         0.02 / std::sqrt(frequency)});
    }
    return [waves](int line, size_t c) {
        double v = 0.5;
        for (const Wave &w : waves)
            v += w.amplitude * std::cos(w.alongLine * double(c) + w.acrossLines * line + w.phase);
        return v;
    };
}

// Correlation of neighbouring errors along the lines and across them.
struct ErrorGrain {
    double along = 0.0, across = 0.0;
};

ErrorGrain errorGrain(const std::vector<std::vector<double>> &errors)
{
    double power = 0.0, along = 0.0, across = 0.0;
    for (size_t j = 0; j < errors.size(); ++j)
        for (size_t c = 0; c + 1 < errors[j].size(); ++c) {
            power += errors[j][c] * errors[j][c];
            along += errors[j][c] * errors[j][c + 1];
            if (j + 1 < errors.size())
                across += errors[j][c] * errors[j + 1][c];
        }
    return {along / power, across / power};
}

} // namespace

// On a texture alike in every direction the noise goes alike along the lines
// and across them: what is left is not drawn out into streaks along the
// lines, as filtering each line on its own would leave it.
TEST(AptNoiseFilter, LeavesNoStreaksAlongTheLines)
{
    const FilterRun run = filterLines(isotropicTexture(), 0.15, nullptr, 30);
    EXPECT_LT(run.errorAfter, run.errorBefore / 6.5);
    const ErrorGrain grain = errorGrain(run.errors);
    EXPECT_LT(grain.along - grain.across, 0.4) << "along " << grain.along << ", across " << grain.across;
}

namespace {

// A line whose darkest and brightest areas, 40 columns each, lie at `dark`
// and `bright`, with a ramp between them and `clicks` single columns at 5
// (far above anything else).
std::vector<float> rangeLine(float dark, float bright, int clicks = 0)
{
    std::vector<float> line(600);
    for (size_t c = 0; c < line.size(); ++c)
        line[c] = c < 40 ? dark : c >= 560 ? bright : dark + (bright - dark) * float(c - 40) / 520.0f;
    for (int k = 0; k < clicks; ++k)
        line[size_t(200 + 100 * k)] = 5.0f;
    return line;
}

void learn(apt::AptLevels &levels, const std::vector<float> &line, int times = 1, double telemetry = 0.0)
{
    for (int i = 0; i < times; ++i)
        levels.learn({std::span<const float>(line).first(300), std::span<const float>(line).subspan(300)}, telemetry);
}

// The telemetry level of line `line` of a cycle that shows wedges 1 to 9
// between `zero` and `fullScale` from line 0, then mid grey; `noise` is
// added to every line, and line 20 (in wedge 3) carries a click.
double wedgeLine(int line, double zero, double fullScale, double noise = 0.0)
{
    const int wedge = (line / 8) % 16;
    const double share = wedge < 8 ? (wedge + 1) / 8.0 : wedge == 8 ? 0.0 : 0.45;
    const double wobble = noise * std::sin(line * 2.3);
    return zero + (fullScale - zero) * share + wobble + (line == 20 ? 2.0 : 0.0);
}

} // namespace

// Before the telemetry has come by, the levels are the darkest and brightest
// areas the signal shows, wherever its sync pulses lie: a dark area below
// them is black, not clipped. Clicks do not move them, a line beyond them
// widens them within a few lines, and areas that come and go (the wedges)
// are held through a telemetry cycle, while a lasting change of the audio's
// gain is followed within a few minutes.
TEST(AptLevels, FollowTheDarkestAndBrightestAreas)
{
    apt::AptLevels levels;
    EXPECT_FALSE(levels.known());
    learn(levels, rangeLine(0.13f, 0.87f), 4);
    ASSERT_TRUE(levels.known());
    EXPECT_FALSE(levels.fromWedges());
    EXPECT_NEAR(levels.black(), 0.13, 1e-6);
    EXPECT_NEAR(levels.white(), 0.87, 1e-6);

    learn(levels, rangeLine(0.13f, 0.87f, 2));
    EXPECT_NEAR(levels.white(), 0.87, 1e-6) << "clicks";

    learn(levels, rangeLine(0.05f, 0.95f), 16);
    EXPECT_NEAR(levels.black(), 0.05, 0.005) << "a darker line";
    EXPECT_NEAR(levels.white(), 0.95, 0.005) << "a brighter line";

    learn(levels, rangeLine(0.3f, 0.6f), 64);
    EXPECT_LT(levels.black(), 0.05 + 0.5 * 0.25) << "held through half a telemetry cycle";
    EXPECT_GT(levels.white(), 0.95 - 0.5 * 0.35);

    learn(levels, rangeLine(0.065f, 0.435f), 600); // the audio at half its gain
    EXPECT_NEAR(levels.black(), 0.065, 0.01);
    EXPECT_NEAR(levels.white(), 0.435, 0.01);

    levels.reset();
    EXPECT_FALSE(levels.known());
}

// Once wedges 1 to 9 have come by, black is wedge 9 and white wedge 8,
// whatever the picture's own range, through noise on each line and a click;
// they are read again each cycle (the audio's gain halved); a staircase that
// does not end at zero, or whose steps are uneven, is no telemetry.
TEST(AptLevels, TelemetryWedgesGiveBlackAndWhite)
{
    struct Case {
        const char *name;
        double noise;
        std::function<double(int)> telemetry;
        bool found;
    };
    const std::vector<Case> cases = {
        {"clean", 0.0, [](int l) { return wedgeLine(l, 0.1, 0.9); }, true},
        {"noisy", 0.02, [](int l) { return wedgeLine(l, 0.1, 0.9, 0.02); }, true},
        {"no zero wedge", 0.0, [](int l) { return l / 8 % 16 == 8 ? 0.5 : wedgeLine(l, 0.1, 0.9); }, false},
        {"uneven steps", 0.0, [](int l) { return l / 8 % 16 == 3 ? 0.75 : wedgeLine(l, 0.1, 0.9); }, false},
        {"a ramp", 0.0, [](int l) { return 0.01 * (l % 100); }, false},
    };
    for (const Case &c : cases) {
        apt::AptLevels levels;
        const std::vector<float> picture = rangeLine(0.3f, 0.6f);
        for (int line = 0; line < 71; ++line)
            learn(levels, picture, 1, c.telemetry(line));
        EXPECT_FALSE(levels.fromWedges()) << c.name << ": before wedge 9 ends";
        for (int line = 71; line < 128; ++line)
            learn(levels, picture, 1, c.telemetry(line));
        ASSERT_EQ(levels.fromWedges(), c.found) << c.name;
        if (!c.found)
            continue;
        EXPECT_NEAR(levels.black(), 0.1, 0.5 * c.noise + 1e-6) << c.name;
        EXPECT_NEAR(levels.white(), 0.9, 0.5 * c.noise + 1e-6) << c.name;
        for (int line = 128; line < 256; ++line) // the next cycle at half the gain
            learn(levels, picture, 1, 0.5 * c.telemetry(line));
        EXPECT_NEAR(levels.black(), 0.05, c.noise + 1e-6) << c.name;
        EXPECT_NEAR(levels.white(), 0.45, c.noise + 1e-6) << c.name;
        levels.reset();
        EXPECT_FALSE(levels.fromWedges()) << c.name;
    }
}

TEST(AptLevels, LinesTooShortToMeasureTeachNothing)
{
    apt::AptLevels levels;
    const std::vector<float> shortLine(8, 0.5f);
    levels.learn({std::span<const float>(shortLine), std::span<const float>()}, 0.5);
    EXPECT_FALSE(levels.known());
}
