/*
 * Checks how OpenStep::restoredFrame builds the receive window's opening frame from a layout
 * rectangle, the stored window settings and the screens present. Each stored edge or size replaces
 * the layout's only when it passes its own check, and a frame stored on a screen that is gone
 * moves to the primary screen.
 */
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
    // Each value is one below what the next block accepts, so all four fail and the layout comes
    // back unchanged.
    s.windows.receiveWindowLeft = -1;
    s.windows.receiveWindowTop = 89;
    s.windows.receiveWindowWidth = 875;
    s.windows.receiveWindowHeight = 709;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), layout);

    s.windows.receiveWindowLeft = 0;
    s.windows.receiveWindowTop = 90;
    s.windows.receiveWindowWidth = 876;
    s.windows.receiveWindowHeight = 710;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), QRect(0, 90, 876, 710));

    // The two values are judged apart: width 1200 is kept while top 10 falls back to the layout's
    // 120.
    s.windows.receiveWindowWidth = 1200;
    s.windows.receiveWindowTop = 10;
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), QRect(0, 120, 1200, 710));
}

TEST(OpenStep, AFrameFromARemovedScreenOpensOnThePrimaryScreen)
{
    const QRect layout(40, 120, 876, 710);
    rv::Settings s;
    s.windows.receiveWindowLeft = 2700; // on a second screen, right of the first
    s.windows.receiveWindowTop = 200;
    s.windows.receiveWindowWidth = 1000;
    s.windows.receiveWindowHeight = 800;
    const rv::ScreenLayout both{{QRect(0, 0, 2560, 1440), QRect(2560, 0, 1920, 1080)}, QRect(0, 0, 2560, 1440)};
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, both), QRect(2700, 200, 1000, 800));
    EXPECT_EQ(OpenStep::restoredFrame(layout, s.windows, kLargeScreen), QRect(40, 40, 1000, 800));
}
