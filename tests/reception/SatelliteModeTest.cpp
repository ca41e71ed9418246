#include "LogCapture.h"
#include "RecordingEngine.h"

#include "base/settings/SatelliteSettings.h"
#include "reception/SatelliteMode.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {
const SatellitePosition kReport{1234, 12.5, -33.25, 151.125, 850, 1700000000};

// The six track arrays as the receive window keeps them.
struct TrackArrays {
    std::vector<int64_t> distance, height;
    std::vector<double> elevation, latitude, longitude;
    std::vector<uint64_t> timestamp;
    SatelliteTrackView view{distance, elevation, latitude, longitude, height, timestamp};
};
} // namespace

TEST(SatelliteMode, TrackArraysGrowAndEmptyTogether)
{
    TrackArrays track;
    track.view.append(kReport);
    track.view.append({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(track.view.positions(), (std::vector<SatellitePosition>{kReport, {1, 2, 3, 4, 5, 6}}));
    EXPECT_EQ(track.timestamp, (std::vector<uint64_t>{1700000000, 6}));

    track.latitude.pop_back(); // never done by the window; the track then ends early
    EXPECT_EQ(track.view.positions().size(), 1u);
    track.view.clear();
    EXPECT_TRUE(track.view.positions().empty());
    EXPECT_TRUE(track.distance.empty() && track.timestamp.empty());
}

TEST(SatelliteMode, AFloodOfReportsFillsTheTrackOnlyUpToItsCap)
{
    TrackArrays track;
    LogCapture log;
    size_t recorded = 0;
    for (size_t i = 0; i < kMaxPositionRecords + 100'000; ++i)
        recorded += track.view.append({int64_t(i), 45, 0, 0, 850, i}) ? 1 : 0;

    EXPECT_EQ(recorded, kMaxPositionRecords);
    EXPECT_EQ(track.view.positions().size(), kMaxPositionRecords);
    EXPECT_EQ(track.timestamp.size(), kMaxPositionRecords);
    EXPECT_EQ(track.timestamp.back(), kMaxPositionRecords - 1) << "the first reports of the reception are kept";
    EXPECT_EQ(log.lines.size(), 1) << "the full track is noted once";
    track.view.clear();
    EXPECT_TRUE(track.view.append(kReport)) << "the next reception records again";
}

TEST(SatelliteMode, RangeCorrectionSendsTheRangeOnlyWhenItIsOne)
{
    RecordingEngine engine;
    rv::SatelliteSettings settings;
    for (int64_t setting : {0, 2, -1, 1}) {
        settings.prefsRangeCorrection = setting;
        correctForSatelliteRange(kReport, settings, engine.client);
    }
    EXPECT_EQ(engine.callsNamed("SetAptSatelliteRange"), QStringList{"SetAptSatelliteRange(1234)"});
}

TEST(SatelliteMode, AutomaticStartAndStopByElevation)
{
    struct Case {
        const char *what;
        SatelliteAutoInputs in;
        SatelliteAutoStep expected;
    } cases[] = {
        {"below the start elevation", {true, true, 4.9, 0, 5, 3}, {0, false, false, false}},
        {"at the start elevation", {true, true, 5.0, 0, 5, 3}, {1, true, false, false}},
        {"at the stop elevation", {true, true, 3.0, 1, 5, 3}, {1, false, false, false}},
        {"below the stop elevation", {true, true, 2.9, 1, 5, 3}, {0, false, true, true}},
        {"below the stop without Auto Save", {true, false, 2.9, 1, 5, 3}, {0, false, false, true}},
        {"Auto not ticked", {false, true, 50, 0, 5, 3}, {0, false, false, false}},
        {"no report yet", {true, true, -999, 0, -1000, 3}, {0, false, false, false}},
        {"unknown state", {true, true, 50, 7, 5, 3}, {7, false, false, false}},
        {"stop above start, waiting", {true, true, 6, 0, 5, 8}, {1, true, false, false}},
        {"stop above start, receiving", {true, true, 6, 1, 5, 8}, {0, false, true, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(satelliteAutoStep(c.in), c.expected) << c.what;
}
