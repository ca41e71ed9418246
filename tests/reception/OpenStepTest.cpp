#include "reception/OpenStep.h"
#include "base/Settings.h"

#include <gtest/gtest.h>

using rv::OpenStep;

namespace {
const rv::ScreenLayout kLargeScreen{{QRect(0, 0, 2560, 1440)}, QRect(0, 0, 2560, 1440)};
}

TEST(OpenStep, StoredFrameEdgesApplyOnlyWhenEachPassesItsTest)
{
    const QRect layout(40, 120, 876, 710);
    rv::Settings s;
    s.windows.windowDisplayPositionX = -1;
    s.windows.windowDisplayPositionY = 89;
    s.windows.windowDisplayPositionWidth = 875;
    s.windows.windowDisplayPositionHeight = 709;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), layout);

    s.windows.windowDisplayPositionX = 0;
    s.windows.windowDisplayPositionY = 90;
    s.windows.windowDisplayPositionWidth = 876;
    s.windows.windowDisplayPositionHeight = 710;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), QRect(0, 90, 876, 710));

    s.windows.windowDisplayPositionWidth = 1200;
    s.windows.windowDisplayPositionY = 10;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), QRect(0, 120, 1200, 710));
}

TEST(OpenStep, AFrameFromARemovedScreenOpensOnThePrimaryScreen)
{
    const QRect layout(40, 120, 876, 710);
    rv::Settings s;
    s.windows.windowDisplayPositionX = 2700; // on a second screen, right of the first
    s.windows.windowDisplayPositionY = 200;
    s.windows.windowDisplayPositionWidth = 1000;
    s.windows.windowDisplayPositionHeight = 800;
    const rv::ScreenLayout both{{QRect(0, 0, 2560, 1440), QRect(2560, 0, 1920, 1080)}, QRect(0, 0, 2560, 1440)};
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, both), QRect(2700, 200, 1000, 800));
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), QRect(40, 40, 1000, 800));
}
