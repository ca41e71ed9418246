/*
 * Tests ControlsLayout's two frame mappings and its menu text. hidden takes the canvas and both
 * scroll bars up to the top and left edge, growing them by the panel's band; shown takes that band
 * back from whatever size they have now.
 */
#include "receive/ControlsLayout.h"

#include <gtest/gtest.h>

#include <QSet>

using rv::ControlsLayout;
using rv::ImageFrames;

TEST(ControlsLayout, HidingGivesTheImageThePanelBandAndShowingRestoresIt)
{
    const ImageFrames design{QRect(20, 219, 839, 475), QRect(854, 219, 20, 475), QRect(20, 694, 838, 15)};
    const ImageFrames hidden = ControlsLayout::hidden(design);
    EXPECT_EQ(hidden.canvas, QRect(0, 0, 859, 694));
    EXPECT_EQ(hidden.verticalScrollBar, QRect(854, 0, 20, 694));
    EXPECT_EQ(hidden.horizontalScrollBar, QRect(0, 694, 858, 15));

    const ImageFrames back = ControlsLayout::shown(hidden);
    EXPECT_EQ(back.canvas, design.canvas);
    EXPECT_EQ(back.verticalScrollBar, design.verticalScrollBar);
    EXPECT_EQ(back.horizontalScrollBar, design.horizontalScrollBar);

    // Resized while hidden (window 1000 x 800): showing gives the design layout for that size.
    const ImageFrames grown{QRect(0, 0, 983, 784), QRect(978, 0, 20, 784), QRect(0, 784, 982, 15)};
    // Showing takes 20 off the width and 219 off the height and moves the frames by the same
    // amounts: 983 by 784 becomes 963 by 565 at (20, 219).
    const ImageFrames shown = ControlsLayout::shown(grown);
    EXPECT_EQ(shown.canvas, QRect(20, 219, 963, 565));
    EXPECT_EQ(shown.verticalScrollBar, QRect(978, 219, 20, 565));
    EXPECT_EQ(shown.horizontalScrollBar, QRect(20, 784, 962, 15));
}

// Which controls the panel holds is shown by hiding them (ReceptionWindowTest).
TEST(ControlsLayout, TheMenuTextNamesTheNextAction)
{
    EXPECT_EQ(ControlsLayout::menuText(false), "Hide Controls");
    EXPECT_EQ(ControlsLayout::menuText(true), "Show Controls");
}
