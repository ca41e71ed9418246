#include "imaging/SatelliteViewerLayout.h"

#include <gtest/gtest.h>

#include <array>

namespace {

std::array<QRect, 5> everyFrame(const rv::SatelliteViewerFrames &frames)
{
    return {frames.canvas, frames.scrollBar, frames.channelPopup, frames.mapBox, frames.detailsList};
}

} // namespace

// At its design size the viewer is as it was designed.
TEST(SatelliteViewerLayout, IsTheDesignAtTheDesignSize)
{
    const rv::SatelliteViewerFrames frames = rv::satelliteViewerFrames({1704, 1052});
    EXPECT_EQ(frames.canvas, QRect(20, 20, 905, 1012));
    EXPECT_EQ(frames.scrollBar, QRect(925, 20, 15, 1012));
    EXPECT_EQ(frames.channelPopup, QRect(960, 20, 80, 20));
    EXPECT_EQ(frames.mapBox, QRect(1052, 21, 100, 20));
    EXPECT_EQ(frames.detailsList, QRect(1012, 255, 531, 777));
}

// From one channel's width up (a screen of 1024 by 768 pixels leaves about
// 1016 by 670 for it), every control lies inside the area and apart from the
// others, and the picture shows a whole channel.
TEST(SatelliteViewerLayout, KeepsEveryControlInsideAndApart)
{
    for (int width = 960; width <= 2000; width += 8) {
        for (int height = 400; height <= 1300; height += 10) {
            const QRect area({0, 0}, QSize(width, height));
            const std::array<QRect, 5> frames = everyFrame(rv::satelliteViewerFrames(area.size()));
            const auto at = [&] { return testing::Message() << width << "x" << height; };
            ASSERT_EQ(frames[0].width(), 905) << at();
            for (size_t i = 0; i < frames.size(); ++i) {
                ASSERT_TRUE(area.contains(frames[i])) << at() << " frame " << i;
                for (size_t j = i + 1; j < frames.size(); ++j)
                    ASSERT_FALSE(frames[i].intersects(frames[j])) << at() << " frames " << i << " and " << j;
            }
        }
    }
}

// Beside the picture while the list has 200 pixels there, under it below that.
TEST(SatelliteViewerLayout, PutsTheListUnderThePictureWhenTooNarrow)
{
    const rv::SatelliteViewerFrames wide = rv::satelliteViewerFrames({1358, 669});
    EXPECT_EQ(wide.detailsList, QRect(1012, 255, 326, 394));
    EXPECT_EQ(wide.canvas, QRect(20, 20, 905, 629));
    const rv::SatelliteViewerFrames narrow = rv::satelliteViewerFrames({1016, 669});
    EXPECT_EQ(narrow.detailsList, QRect(20, 499, 920, 150));
    EXPECT_EQ(narrow.channelPopup, QRect(20, 469, 80, 20));
    EXPECT_EQ(narrow.mapBox, QRect(112, 470, 100, 20));
    EXPECT_EQ(narrow.canvas, QRect(20, 20, 905, 439));
}
