/*
 * Pushes into ToneEdges a stream in which a tone lasts from kBegin to kEnd amid random grey. It
 * then checks that begin() and end() move coarse edges a few hundred samples off to within two
 * samples of the truth. The cases cover keying, a plain baseband tone and that tone mistuned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "ToneEdges.h"

namespace {

constexpr double kRate = 3675.0;
constexpr int64_t kBegin = 6000; // the tone lasts from here ...
constexpr int64_t kEnd = 9000;   // ... to here, random grey around it

struct EdgeCase {
    const char *name;
    bool complexTone; // a plain tone in the baseband, else keying in the luminance
    double hz;
    double mistuneHz;
};

// The tone's stream with coarse edges a block off, as block-wise detection gives them.
dvd::ToneEdges streamFor(const EdgeCase &c)
{
    dvd::ToneEdges edges(kRate, 4.5);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> grey(0.0f, 1.0f);
    float held = 0.5f;
    // Runs 4000 samples past kEnd so that the stretch after the end has arrived before end() is
    // asked.
    for (int64_t n = 0; n < kEnd + 4000; ++n) {
        if (n % 20 == 0)
            held = grey(random); // picture-like runs
        // The tone sits at hz plus mistuneHz, so the mistuned case is 23 Hz off the frequency
        // later passed to begin() and end().
        double phase = 2.0 * M_PI * (c.hz + c.mistuneHz) * static_cast<double>(n) / kRate;
        std::complex<float> sample(held, 0.0f);
        // Outside the tone, the complex case is a phasor whose rate follows the grey level, up to
        // 0.1 cycle per sample (367.5 Hz at this rate).
        if (n >= kBegin && n < kEnd)
            sample = c.complexTone ? std::complex<float>(std::polar(0.3, phase))
                                   : std::complex<float>(std::sin(phase) >= 0.0 ? 1.0f : 0.0f, 0.0f);
        else if (c.complexTone)
            sample = std::complex<float>(std::polar(0.3, 2.0 * M_PI * 0.1 * held * static_cast<double>(n)));
        edges.push(&sample, 1, n);
    }
    return edges;
}

} // namespace

class ToneEdgesCases : public testing::TestWithParam<EdgeCase> { };

TEST_P(ToneEdgesCases, PlacesBothEdgesToWithinTwoSamples)
{
    const EdgeCase &c = GetParam();
    dvd::ToneEdges edges = streamFor(c);
    // A 30 Hz search offset covers the 23 Hz mistuning; the tuned cases search at hz only.
    double maxOffset = c.mistuneHz != 0.0 ? 30.0 : 0.0;
    EXPECT_NEAR(static_cast<double>(edges.begin(kBegin + 250, c.hz, maxOffset, 0.1)), kBegin, 2.0);
    // Coarse begins 250 samples late and 250 samples early must both land on kBegin.
    EXPECT_NEAR(static_cast<double>(edges.begin(kBegin - 250, c.hz, maxOffset, 0.1)), kBegin, 2.0);
    EXPECT_NEAR(static_cast<double>(edges.end(kEnd - 300, c.hz, maxOffset, 0.1)), kEnd, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneEdgesCases,
                         testing::Values(EdgeCase{"keying", false, 450.0, 0.0},
                                         EdgeCase{"plainTone", true, -1450.0, 0.0},
                                         EdgeCase{"mistunedPlainTone", true, -1450.0, 23.0}),
                         [](const testing::TestParamInfo<EdgeCase> &testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(ToneEdges, KeepsTheCoarseEdgeWhenTheSignalIsNoLongerKept)
{
    dvd::ToneEdges edges(kRate, 1.0);
    std::vector<float> grey(20000, 0.5f);
    edges.push(grey.data(), grey.size(), 0);
    EXPECT_EQ(edges.begin(1000, 450.0, 0.0, 0.1), 1000);
    EXPECT_EQ(edges.end(19990, 450.0, 0.0, 0.1), 19990) << "the stretch after it has not come yet";
}
