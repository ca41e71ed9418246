/*
 * Checks the static polling helpers that read the engine through its client, plus the
 * PictureOrigin state. Times read from the engine come back shifted by a fixed 2082844800, and
 * each is reported once, after which the read gives 0. Spectrum requests are clamped to the
 * 4096-point block and smoothed into an average. A repeated frame is reported as not new and is
 * not averaged in again. PictureOrigin decides, at each picture's end, whether that picture is
 * worth saving.
 */
#include "RecordingEngine.h"

#include "reception/ReceivedFax.h"
#include "reception/ReceptionPolling.h"

#include <gtest/gtest.h>

#include <vector>

using rv::ReceptionPolling;

TEST(ReceptionPolling, TimesBecomeDateSecondsAndAreReportedOnce)
{
    RecordingEngine recorder;
    // Zero means nothing is reported yet.
    EXPECT_EQ(ReceptionPolling::finishedFaxTime(recorder.client), 0.0);
    EXPECT_EQ(ReceptionPolling::newStart(recorder.client).time, 0.0);
    recorder.setValue("savedReadyTime", 1700000000);
    recorder.setValue("startTime", 1700000100);
    // 1700000000 plus 2082844800 gives 3782844800.
    EXPECT_EQ(ReceptionPolling::finishedFaxTime(recorder.client), 1700000000.0 + 2082844800.0);
    const ReceptionPolling::PictureStart start = ReceptionPolling::newStart(recorder.client);
    EXPECT_EQ(start.time, 1700000100.0 + 2082844800.0);
    // With no begunBy text set, the start counts as begun by a start signal; "free run" makes it
    // not.
    EXPECT_TRUE(start.byStartSignal);
    // Reading a time consumes it, so the second read returns 0.
    EXPECT_EQ(ReceptionPolling::finishedFaxTime(recorder.client), 0.0);
    EXPECT_EQ(ReceptionPolling::newStart(recorder.client).time, 0.0);
    recorder.setText("begunBy", "free run");
    recorder.setValue("startTime", 1700000200);
    EXPECT_FALSE(ReceptionPolling::newStart(recorder.client).byStartSignal) << "a picture, but no fax";
}

TEST(ReceptionPolling, StatusTextAndStartMark)
{
    RecordingEngine recorder;
    EXPECT_EQ(recorder.client.getFaxMessage(), "");
    recorder.setText("message", "Start 120");
    EXPECT_EQ(recorder.client.getFaxMessage(), "Start 120");
    // The match is case-sensitive: "start" does not count.
    EXPECT_TRUE(ReceptionPolling::announcesStart("Start 120"));
    EXPECT_FALSE(ReceptionPolling::announcesStart("Stop"));
    EXPECT_FALSE(ReceptionPolling::announcesStart("start"));
}

TEST(ReceptionPolling, SpectrumRequestIsCappedAtTheBlockAndSmoothed)
{
    RecordingEngine recorder;
    // Requests are clamped to the range 0 to 4096.
    EXPECT_EQ(ReceptionPolling::spectrumPoints(246), 246);
    EXPECT_EQ(ReceptionPolling::spectrumPoints(5000), 4096);
    EXPECT_EQ(ReceptionPolling::spectrumPoints(-3), 0);

    // Guard values past the block show any write beyond it.
    std::vector<double> current(4096 + 8, 7.0), average(4096 + 8, 10.0);
    recorder.setValue("spectrumLevel", -20);
    // The request for 9000 is cut to 4096, and the guard values at index 4096 and beyond stay
    // untouched.
    ReceptionPolling::fetchSpectrum(recorder.client, 9000, current.data(), average.data());
    EXPECT_EQ(recorder.calls(), QStringList({"GetFaxSpectrum(4096)"}));
    EXPECT_EQ(current[4095], -20.0);
    EXPECT_EQ(current[4096], 7.0);
    // The average keeps 0.92 of the old value and takes 0.08 of the new one: 0.08 * -20 + 0.92 *
    // 10 = 7.6.
    EXPECT_DOUBLE_EQ(average[0], 0.08 * -20.0 + 0.92 * 10.0);
    EXPECT_EQ(average[4096], 10.0);
}

// Without input the engine hands out the same spectrum again: that is no new
// frame, so nothing moves and nothing needs painting.
TEST(ReceptionPolling, TheSameSpectrumAgainIsNoNewFrame)
{
    RecordingEngine recorder;
    std::vector<double> current(246, 0.0), average(246, 0.0);
    recorder.setValue("spectrumLevel", -20);
    EXPECT_TRUE(ReceptionPolling::fetchSpectrum(recorder.client, 246, current.data(), average.data()));
    const std::vector<double> smoothed = average;
    // An unchanged frame returns false and leaves the average as it was.
    EXPECT_FALSE(ReceptionPolling::fetchSpectrum(recorder.client, 246, current.data(), average.data()));
    EXPECT_EQ(average, smoothed) << "a repeated frame is not folded in again";
    recorder.setValue("spectrumLevel", -30);
    EXPECT_TRUE(ReceptionPolling::fetchSpectrum(recorder.client, 246, current.data(), average.data()));
    EXPECT_EQ(current[0], -30.0);
}

// Only a picture that began with a start signal is a fax worth saving; Start
// pressed and Free Run begin pictures of whatever the input brings, saved
// only when they fill the bitmap.
TEST(PictureOrigin, OnlyAPictureBegunByAStartSignalOrFullIsWorthSaving)
{
    // StartPressed also stands for Free Run: in the cases, an end with no begin step before it is
    // a Free Run picture.
    enum Step { StartPressed, StartSignal, Ends, EndsFull };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<bool> worth; // one per Ends
    };
    const std::vector<Case> cases = {
        {"a start signal", {StartSignal, Ends}, {true}},
        {"Start pressed", {StartPressed, Ends}, {false}},
        {"Start pressed, then a fax", {StartPressed, Ends, StartSignal, Ends}, {false, true}},
        {"Free Run, then a fax", {Ends, StartSignal, Ends}, {false, true}},
        {"Start pressed during a fax", {StartSignal, StartPressed, Ends}, {false}},
        {"the picture after a fax", {StartSignal, Ends, Ends}, {true, false}},
        {"Start pressed, full", {StartPressed, EndsFull, Ends}, {true, false}},
        {"Free Run, full, then a fax", {EndsFull, EndsFull, StartSignal, Ends}, {true, true, true}},
    };
    for (const Case &c : cases) {
        // A fresh origin for each case, so no state carries over between cases.
        rv::PictureOrigin origin;
        std::vector<bool> worth;
        for (const Step step : c.steps) {
            if (step == StartPressed)
                origin.begunWithoutStartSignal();
            else if (step == StartSignal)
                origin.startSignalSeen();
            else
                worth.push_back(origin.endedWorthSaving(step == EndsFull));
        }
        EXPECT_EQ(worth, c.worth) << c.what;
    }
}
