// Synthesised faxes over a shortwave channel (two paths fading apart), through
// the C interface, as the program receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineSession.h"
#include "FaxSynth.h"
#include "HfChannel.h"
#include "divedovodorodo.h"

namespace {

faxsynth::MultipathCondition condition(const std::string &name)
{
    for (const faxsynth::MultipathCondition &standard : faxsynth::standardConditions())
        if (standard.name == name)
            return standard;
    return {};
}

} // namespace

// Where the paths fade through the start signal its end can land hundreds of
// samples off (the chart was cut in two, its margin in the middle); the
// phasing lines show their pulse plainly, and many of them agreeing place
// the picture's left edge within 3 columns under every standard condition.
TEST(FadingPaths, PhasingLinesPlaceThePictureWhereverTheStartSignalEnds)
{
    const faxsynth::Picture chart = faxsynth::testChart(1810, 12);
    faxsynth::EngineSession session;
    struct Case {
        std::string condition;
        uint32_t seed;
    };
    for (const Case &c : std::vector<Case>{{"good", 1}, {"moderate", 1}, {"poor", 3}, {"flutter", 20}}) {
        faxsynth::FaxParams params;
        faxsynth::HfChannelParams channel;
        channel.condition = condition(c.condition);
        channel.snrDb = 20.0;
        channel.seed = c.seed;
        session.configure(1.01519, params.lpm);
        DoFaxStop();
        const faxsynth::DecodeResult result = session.decode(
            faxsynth::throughHfChannel(faxsynth::synthesizeFax(chart, params), params.sampleRate, channel),
            static_cast<int>(params.sampleRate));
        ASSERT_EQ(result.finished.size(), 1u) << c.condition;
        EXPECT_EQ(result.starts, 1) << c.condition;
        EXPECT_NEAR(faxsynth::leftEdge(result.finished[0], chart, params.phasingLines), 0.0, 3.0) << c.condition;
    }
}
