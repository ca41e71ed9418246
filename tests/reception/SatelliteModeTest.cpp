#include "RecordingEngine.h"

#include "app/AppState.h"
#include "reception/SatelliteMode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace rv;

namespace {
const SatellitePosition kReport{1234, 12.5, -33.25, 151.125, 850, 1700000000};
}

TEST(SatelliteMode, ReportsAreKeptAndRecordedOnlyWhileStarted)
{
    RecordingEngine engine;
    AppState settings;
    SatelliteMode sat;
    EXPECT_EQ(sat.latest.elevation, SatelliteMode::kNoElevation);

    sat.SetTheSatelliteDistance(kReport, settings, false);
    EXPECT_EQ(sat.latest, kReport);
    EXPECT_TRUE(sat.track.empty());
    sat.SetTheSatelliteDistance(kReport, settings, true);
    sat.SetTheSatelliteDistance(kReport, settings, true);
    EXPECT_EQ(sat.track.size(), 2u);
    EXPECT_TRUE(engine.callsNamed("SetAptSatelliteRange").isEmpty()) << "range correction is off";

    sat.SetSatModeFaxStartStuff(1700000100.0);
    EXPECT_TRUE(sat.track.empty()) << "a satellite start empties the track";
    EXPECT_EQ(sat.faxStartTimestamp, 1700000100.0);
}

TEST(SatelliteMode, RangeCorrectionSendsEveryRangeOnlyWhenItIsOne)
{
    RecordingEngine engine;
    AppState settings;
    SatelliteMode sat;
    settings.prefsRangeCorrection = 2;
    sat.SetTheSatelliteDistance(kReport, settings, false);
    settings.prefsRangeCorrection = 1;
    sat.SetTheSatelliteDistance(kReport, settings, false);
    sat.SetTheSatelliteDistance({987, 1, 2, 3, 4, 5}, settings, true);
    EXPECT_EQ(engine.callsNamed("SetAptSatelliteRange"),
              (QStringList{"SetAptSatelliteRange(1234)", "SetAptSatelliteRange(987)"}));
}

TEST(SatelliteMode, SavedImageCarriesTheRecordedTrack)
{
    RecordingEngine engine;
    AppState settings;
    SatelliteMode sat;
    sat.SetSatModeFaxStartStuff(1700000100.0);
    sat.SetTheSatelliteDistance(kReport, settings, true);

    QTemporaryDir dir;
    const QString path = dir.filePath("sat.png");
    {
        QFile image(path);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("PNGDATA");
    }
    ASSERT_TRUE(sat.SatModeAppendPositionInfo(path).appended);
    const auto trailer = readPositionTrailer(path);
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->startTime, 1700000100u);
    EXPECT_EQ(trailer->positions, std::vector<SatellitePosition>{kReport});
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
