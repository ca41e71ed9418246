#include "RecordingEngine.h"

#include "reception/ReceptionPolling.h"

#include <gtest/gtest.h>

#include <vector>

using rv::ReceptionPolling;

TEST(ReceptionPolling, TimesBecomeDateSecondsAndAreReportedOnce)
{
    RecordingEngine recorder;
    EXPECT_EQ(ReceptionPolling::finishedFaxTime(recorder.client), 0.0);
    EXPECT_EQ(ReceptionPolling::newStartTime(recorder.client), 0.0);
    recorder.setValue("savedReadyTime", 1700000000);
    recorder.setValue("startTime", 1700000100);
    EXPECT_EQ(ReceptionPolling::finishedFaxTime(recorder.client), 1700000000.0 + 2082844800.0);
    EXPECT_EQ(ReceptionPolling::newStartTime(recorder.client), 1700000100.0 + 2082844800.0);
    EXPECT_EQ(ReceptionPolling::finishedFaxTime(recorder.client), 0.0);
    EXPECT_EQ(ReceptionPolling::newStartTime(recorder.client), 0.0);
}

TEST(ReceptionPolling, StatusTextAndStartMark)
{
    RecordingEngine recorder;
    EXPECT_EQ(recorder.client.GetFaxMessage(), "");
    recorder.setText("message", "Start 120");
    EXPECT_EQ(recorder.client.GetFaxMessage(), "Start 120");
    EXPECT_TRUE(ReceptionPolling::announcesStart("Start 120"));
    EXPECT_FALSE(ReceptionPolling::announcesStart("Stop"));
    EXPECT_FALSE(ReceptionPolling::announcesStart("start"));
}

TEST(ReceptionPolling, SpectrumRequestIsCappedAtTheBlockAndSmoothed)
{
    RecordingEngine recorder;
    EXPECT_EQ(ReceptionPolling::spectrumPoints(246), 246);
    EXPECT_EQ(ReceptionPolling::spectrumPoints(5000), 4096);
    EXPECT_EQ(ReceptionPolling::spectrumPoints(-3), 0);

    // Guard values past the block show any write beyond it.
    std::vector<double> current(4096 + 8, 7.0), average(4096 + 8, 10.0);
    recorder.setValue("spectrumLevel", -20);
    ReceptionPolling::fetchSpectrum(recorder.client, 9000, current.data(), average.data());
    EXPECT_EQ(recorder.calls(), QStringList({"GetFaxSpectrum(4096)"}));
    EXPECT_EQ(current[4095], -20.0);
    EXPECT_EQ(current[4096], 7.0);
    EXPECT_DOUBLE_EQ(average[0], 0.08 * -20.0 + 0.92 * 10.0);
    EXPECT_EQ(average[4096], 10.0);
}
