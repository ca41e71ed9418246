#include "reception/OpenStep.h"
#include "app/AppState.h"

#include <gtest/gtest.h>

using rv::OpenStep;

TEST(OpenStep, StoredFrameEdgesApplyOnlyWhenEachPassesItsTest)
{
    const QRect layout(40, 120, 876, 710);
    AppState s;
    s.windowDisplayPositionX = -1;
    s.windowDisplayPositionY = 89;
    s.windowDisplayPositionWidth = 875;
    s.windowDisplayPositionHeight = 709;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s), layout);

    s.windowDisplayPositionX = 0;
    s.windowDisplayPositionY = 90;
    s.windowDisplayPositionWidth = 876;
    s.windowDisplayPositionHeight = 710;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s), QRect(0, 90, 876, 710));

    s.windowDisplayPositionWidth = 1200;
    s.windowDisplayPositionY = 10;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s), QRect(0, 120, 1200, 710));
}

TEST(OpenStep, ControlValuesFromStoredSettings)
{
    AppState s;
    s.prefsFaxInvert = 2;
    s.prefsFaxAutoSave = 2;
    s.prefsFreeRun = 2;
    s.prefsRangeCorrection = 2;
    s.prefsFaxAuto = 0;
    s.prefsFaxIOC = 300;
    s.prefsLPM = 90;
    s.prefsFaxType = 2;
    s.prefsSaveFormat = 1;
    auto v = OpenStep::controlValues(s);
    EXPECT_TRUE(v.invert);
    EXPECT_FALSE(v.autoSave);
    EXPECT_FALSE(v.freeRun);
    EXPECT_FALSE(v.rangeCorrection);
    EXPECT_FALSE(v.autoMode);
    EXPECT_EQ(v.iocRow, 0);
    EXPECT_EQ(v.lpmRow, 1);
    EXPECT_EQ(v.modeRow, 2);
    EXPECT_EQ(v.saveFormatRow, 1);

    s.prefsFaxAutoSave = 1;
    s.prefsFreeRun = 1;
    s.prefsRangeCorrection = 1;
    s.prefsFaxIOC = 576;
    s.prefsLPM = 60;
    s.prefsFaxType = 7;
    s.prefsSaveFormat = -4;
    v = OpenStep::controlValues(s);
    EXPECT_TRUE(v.autoSave);
    EXPECT_TRUE(v.freeRun);
    EXPECT_TRUE(v.rangeCorrection);
    EXPECT_EQ(v.iocRow, 1);
    EXPECT_EQ(v.lpmRow, 0);
    EXPECT_EQ(v.modeRow, 0);
    EXPECT_EQ(v.saveFormatRow, 0);
}

TEST(OpenStep, StreamingChoiceIsRecognisedByItsFirstNineLetters)
{
    EXPECT_TRUE(OpenStep::isStreamingChoice("Streaming"));
    EXPECT_TRUE(OpenStep::isStreamingChoice("Streaming 03"));
    EXPECT_FALSE(OpenStep::isStreamingChoice("Stream"));
    EXPECT_FALSE(OpenStep::isStreamingChoice("USB Audio"));
}
