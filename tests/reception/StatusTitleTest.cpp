/*
 * Checks StatusTitle::compose, which turns a TitleInputs snapshot of the reception state into the
 * window title, the status text to show, and the checkPhasing and decodingFinished flags. Each
 * test fills a TitleInputs, composes it, then changes a field and composes again, so the same
 * snapshot is compared across states. The title is the fixed window name, three spaces, the
 * status, the line count, the lost packets while streaming and, in satellite mode, the satellite
 * report. Viewing saved images replaces all of it.
 */
#include "reception/StatusTitle.h"

#include <gtest/gtest.h>

using rv::StatusTitle;
using rv::TitleInputs;

namespace {
// A satellite-mode snapshot whose report the tests expect as " 980 km 12.5 deg +05.50 -012.25 850
// 77": latitude with two integer digits, longitude with three.
TitleInputs satelliteReport()
{
    TitleInputs in;
    in.satelliteMode = true;
    in.satellite.distance = 980;
    in.satellite.elevation = 12.5;
    in.satellite.latitude = 5.5;
    in.satellite.longitude = -12.25;
    in.satellite.height = 850;
    in.satellite.timestamp = 77;
    return in;
}
} // namespace

TEST(StatusTitle, ReceivingTitlePutsReceivingForAnEmptyStatus)
{
    // A default snapshot has an empty status text, which both the title and the status text show
    // as Receiving.
    TitleInputs in;
    auto out = StatusTitle::compose(in);
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Receiving Line: 0");
    EXPECT_EQ(out.statusText, "Receiving");
    EXPECT_FALSE(out.checkPhasing);

    in.statusText = "Start 120 LPM";
    in.lineCount = 314;
    // With streaming set, the lost packet count follows the line count.
    in.streaming = true;
    in.lostPackets = 17;
    out = StatusTitle::compose(in);
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Start 120 LPM Line: 314 Lost: 17");
    EXPECT_EQ(out.statusText, "Start 120 LPM");
}

// The engine gets no start by tones in satellite mode and calls itself idle;
// with Auto ticked the window waits for the satellite instead, and says so.
TEST(StatusTitle, SatelliteReceptionWaitingForTheSatelliteSaysSo)
{
    TitleInputs in = satelliteReport();
    in.statusText = StatusTitle::idleText();
    const QString sat = " 980 km 12.5 deg +05.50 -012.25 850 77";
    EXPECT_EQ(StatusTitle::compose(in).title, "Korvane ZO Rivadur Evu   Idle, press Start or tick Auto Line: 0" + sat)
        << "Auto not ticked: the engine's text";

    // A set elevation to wait for replaces the engine's idle text, in the title only; with any
    // other status it has no effect, as the last check shows.
    in.satelliteWaitsFor = 7.5;
    const auto out = StatusTitle::compose(in);
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Waiting for the satellite to rise to 7.5 deg Line: 0" + sat);
    EXPECT_EQ(out.statusText, StatusTitle::idleText()) << "only the title changes";

    in.statusText = "Receiving";
    EXPECT_EQ(StatusTitle::compose(in).title, "Korvane ZO Rivadur Evu   Receiving Line: 0" + sat);
}

TEST(StatusTitle, PhasingTitleAndWhetherToPhase)
{
    TitleInputs in;
    in.faxHasStarted = true;
    in.lineCount = 12;
    // With the fax started and no status, the title says Phasing instead of Receiving.
    in.statusText = "";
    auto out = StatusTitle::compose(in);
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Phasing Line: 12");
    EXPECT_EQ(out.statusText, "") << "the status text is only filled in while not phasing";
    EXPECT_TRUE(out.checkPhasing);

    TitleInputs sat = satelliteReport();
    sat.faxHasStarted = true;
    sat.lineCount = 3;
    out = StatusTitle::compose(sat);
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Phasing Line: 3 980 km 12.5 deg +05.50 -012.25 850 77");
    EXPECT_FALSE(out.checkPhasing) << "satellite pictures are never phased";
}

TEST(StatusTitle, SatelliteTextOnlyInSatelliteModeWithADistance)
{
    TitleInputs in = satelliteReport();
    in.statusText = "Receiving";
    in.lineCount = 5;
    in.streaming = true;
    in.lostPackets = 2;
    EXPECT_EQ(StatusTitle::compose(in).title,
              "Korvane ZO Rivadur Evu   Receiving Line: 5 Lost: 2 980 km 12.5 deg +05.50 -012.25 850 77");
    // A zero distance counts as no report, so the satellite text is left out even in satellite
    // mode.
    in.satellite.distance = 0;
    EXPECT_EQ(StatusTitle::compose(in).title, "Korvane ZO Rivadur Evu   Receiving Line: 5 Lost: 2");
    in.satellite.distance = 980;
    in.satelliteMode = false;
    EXPECT_EQ(StatusTitle::compose(in).title, "Korvane ZO Rivadur Evu   Receiving Line: 5 Lost: 2");

    EXPECT_EQ(StatusTitle::signedFixed(0.0, 2), "+00.00");
    // Rounded to two decimals, so -75.126 becomes -75.13; the digit count pads the integer part
    // but does not cut -1234.5 down to three digits.
    EXPECT_EQ(StatusTitle::signedFixed(-75.126, 2), "-75.13");
    EXPECT_EQ(StatusTitle::signedFixed(123.4, 3), "+123.40");
    EXPECT_EQ(StatusTitle::signedFixed(-1234.5, 3), "-1234.50");
}

TEST(StatusTitle, DecodingProgressIsAppendedOrEndsDecoding)
{
    TitleInputs in = satelliteReport();
    in.statusText = "Receiving";
    in.decodingAudioFile = true;
    in.decodingProgress = 45.7;
    auto out = StatusTitle::compose(in);
    const QString sat = " 980 km 12.5 deg +05.50 -012.25 850 77";
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Receiving Line: 0" + sat + "  Decoding File: 45.7%" + sat);
    EXPECT_FALSE(out.decodingFinished);

    // A progress of zero while decoding drops the progress part and marks decoding as finished.
    in.decodingProgress = 0.0;
    out = StatusTitle::compose(in);
    EXPECT_EQ(out.title, "Korvane ZO Rivadur Evu   Receiving Line: 0" + sat);
    EXPECT_TRUE(out.decodingFinished);
}

TEST(StatusTitle, ViewingSavedImagesReplacesEverything)
{
    TitleInputs in;
    in.faxHasStarted = true;
    in.decodingAudioFile = true;
    in.decodingProgress = 3.5;
    in.savedImageCount = 3;
    // The index counts from zero, so index 1 of 3 is shown as image 2 of 3.
    in.savedImageIndex = 1;
    auto out = StatusTitle::compose(in);
    EXPECT_EQ(out.title, "Viewing image 2 of 3");
    EXPECT_TRUE(out.checkPhasing) << "phasing goes on behind the viewer";
}
