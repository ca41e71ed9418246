/*
 * Checks satellite tracking and automatic control. Each report becomes the latest position, but it
 * joins the track only when its flag is true, and the track stops growing at kMaxPositionRecords
 * until startReception empties it. Range correction is expected to send the report's range to the
 * engine only while the setting is on. satelliteAutoStep is checked as a table that maps
 * elevation, thresholds and current state to the next state and to whether to start, save and
 * stop.
 */
#include "LogCapture.h"
#include "RecordingEngine.h"

#include "base/settings/SatelliteSettings.h"
#include "reception/SatelliteMode.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {
// Its first field, 1234, is the value the range test expects in each SetAptSatelliteRange call.
const SatellitePosition kReport{1234, 12.5, -33.25, 151.125, 850, 1700000000};
} // namespace

TEST(SatelliteMode, TheTrackRecordsReportsOnlyWhileAReceptionRuns)
{
    SatelliteTracking tracking;
    EXPECT_EQ(tracking.latest().elevation, 0.0) << "before the window opens";
    tracking.awaitReports();
    EXPECT_EQ(tracking.latest(), SatellitePosition{}) << "no report yet";

    // With the flag false, report returns false and adds nothing to the track, yet latest() still
    // takes the position.
    EXPECT_FALSE(tracking.report({1, 2, 3, 4, 5, 6}, false));
    EXPECT_EQ(tracking.latest(), (SatellitePosition{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(tracking.track().empty());
    // Recording needs no startReception first: these two reports stay in the track in the order
    // they arrived.
    EXPECT_TRUE(tracking.report(kReport, true));
    EXPECT_TRUE(tracking.report({1, 2, 3, 4, 5, 6}, true));
    EXPECT_EQ(tracking.track(), (std::vector<SatellitePosition>{kReport, {1, 2, 3, 4, 5, 6}}));

    // Starting a reception empties the track and stores its start time, while latest() is left as
    // it was.
    tracking.startReception(1700000100.0);
    EXPECT_TRUE(tracking.track().empty());
    EXPECT_EQ(tracking.receptionStart(), 1700000100.0);
    EXPECT_EQ(tracking.latest(), (SatellitePosition{1, 2, 3, 4, 5, 6})) << "the latest report stays";
}

TEST(SatelliteMode, AFloodOfReportsFillsTheTrackOnlyUpToItsCap)
{
    SatelliteTracking tracking;
    LogCapture log;
    size_t recorded = 0;
    // The timestamp is the loop index, so the track's last timestamp shows which reports were
    // kept; 100,000 more than the cap are sent.
    for (size_t i = 0; i < kMaxPositionRecords + 100'000; ++i)
        recorded += tracking.report({int64_t(i), 45, 0, 0, 850, i}, true) ? 1 : 0;

    EXPECT_EQ(recorded, kMaxPositionRecords);
    EXPECT_EQ(tracking.track().size(), kMaxPositionRecords);
    EXPECT_EQ(tracking.track().back().timestamp, kMaxPositionRecords - 1)
        << "the first reports of the reception are kept";
    EXPECT_EQ(tracking.latest().timestamp, kMaxPositionRecords + 100'000 - 1) << "the latest is always shown";
    // LogCapture collects the log lines, and the 100,000 refused reports add only one line.
    EXPECT_EQ(log.lines.size(), 1) << "the full track is noted once";
    tracking.startReception(0);
    EXPECT_TRUE(tracking.report(kReport, true)) << "the next reception records again";
}

TEST(SatelliteMode, RangeCorrectionSendsTheRangeOnlyWhenItIsOn)
{
    RecordingEngine engine;
    rv::SatelliteSettings settings;
    // Off, on, off, on: only the two passes with the setting on are expected to reach the engine.
    for (const bool setting : {false, true, false, true}) {
        settings.rangeCorrection = setting;
        correctForSatelliteRange(kReport, settings, engine.client);
    }
    EXPECT_EQ(engine.callsNamed("SetAptSatelliteRange"),
              QStringList({"SetAptSatelliteRange(1234)", "SetAptSatelliteRange(1234)"}));
}

TEST(SatelliteMode, AutomaticStartAndStopByElevation)
{
    // Going by the case labels, each row gives Auto, Auto Save, elevation, current state, start
    // and stop elevations, then the next state and whether to start, save and stop. For example,
    // 5.0 reaching a start of 5 in state 0 gives state 1 and a start. 2.9 under a stop of 3 in
    // state 1 gives state 0 and a stop, with a save only when Auto Save is on.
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
    // Elevation -999 is above a start of -1000, yet nothing starts, and state 7 comes back
    // unchanged. With stop 8 above start 5, elevation 6 both starts a waiting reception and stops
    // a running one.
    for (const Case &c : cases)
        EXPECT_EQ(satelliteAutoStep(c.in), c.expected) << c.what;
}
