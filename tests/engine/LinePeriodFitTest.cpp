// The sender's line length from where its phasing lines show their pulse:
// a clear fit answers with the correction, anything unclear with nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EngineConstants.h"
#include "LinePeriodFit.h"

namespace {

constexpr double kLine = dvd::kRawPerLine;

struct FitCase {
    std::string name;
    double ppm;     // how much longer the sender's lines are than laid out
    int lines;      // phasing lines
    double spread;  // of each line's place about the true one (raw samples)
    int strays = 0; // lines whose place lies anywhere (a fade, the picture)
    double firstPlace = 10.0;
    bool answers = true;
};

std::vector<dvd::LinePeriodFit::Place> placesFor(const FitCase &c)
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, c.spread);
    std::uniform_real_distribution<double> anywhere(-0.5 * kLine, 0.5 * kLine);
    std::vector<dvd::LinePeriodFit::Place> places;
    const double perLine = c.ppm * 1e-6 * kLine;
    for (int line = 1; line <= c.lines; ++line) {
        double place = c.firstPlace + perLine * line + noise(random);
        place -= kLine * std::round(place / kLine); // signed, within half a line
        places.push_back({static_cast<double>(line), place, line % 3 == 0 ? 0.6 : 1.0});
    }
    for (int stray = 0; stray < c.strays; ++stray)
        places[static_cast<size_t>(stray * c.lines / c.strays)].place = anywhere(random);
    return places;
}

} // namespace

TEST(LinePeriodFit, AnswersOnlyAClearFitAndWithTheSendersLength)
{
    const std::vector<FitCase> cases = {
        // Another encoder's whole-sample lines (5512 samples at 11025 Hz
        // against 5512.5), each line's place a few tenths of a sample off.
        {"lines of whole samples", -90.7, 20, 0.3},
        {"a sound card 100 ppm fast, sixty lines", 100.0, 56, 0.5},
        {"a few lines anywhere", -100.0, 24, 0.4, 4},
        {"the pulse around the line's end", -100.0, 20, 0.3, 0, 0.5 * kLine - 1.0},
        {"lines as long as laid out", 0.0, 56, 0.3, 0, 10.0, false},
        {"a correction too small to tell from fading", 30.0, 56, 0.05, 0, 10.0, false},
        {"too few lines", -100.0, 10, 0.1, 0, 10.0, false},
        {"lines too scattered to tell", -100.0, 20, 3.0, 0, 10.0, false},
        {"too many lines anywhere", -100.0, 20, 0.3, 8, 10.0, false},
        {"no sender's lines", 3000.0, 20, 0.3, 0, 10.0, false},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<dvd::LinePeriodFit::Place> places = placesFor(c);
        const std::optional<dvd::LinePeriodFit::Correction> fit = dvd::LinePeriodFit::fit(places, kLine);
        ASSERT_EQ(fit.has_value(), c.answers);
        if (!fit)
            continue;
        const double perLine = c.ppm * 1e-6 * kLine;
        EXPECT_NEAR(fit->perLine, perLine, std::max(0.1 * std::fabs(perLine), 3.0 * fit->uncertainty));
        EXPECT_LT(fit->uncertainty, 0.2 * std::fabs(perLine));
        // The strays left out, and hardly a line else.
        EXPECT_LE(fit->lines, c.lines - c.strays);
        EXPECT_GE(fit->lines, 0.85 * (c.lines - c.strays));
        double weights = 0.0, lines = 0.0;
        for (const dvd::LinePeriodFit::Place &p : places) {
            weights += p.weight;
            lines += p.weight * p.line;
        }
        EXPECT_NEAR(fit->meanLine, lines / weights, 1e-9);
    }
}
