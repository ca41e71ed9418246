/*
 * Checks rv::FrequencyPlot::paint, which draws a spectrum from two 1024-value arrays, a current
 * and a smoothed one, and returns the peak frequency in Hz, together with its complement colour
 * and peak label. Spectrum starts both arrays at −120, below the baseline, and paints a fresh
 * magenta-filled canvas on every call so each paint is judged alone.
 */
#include "receive/FrequencyPlot.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

using rv::FrequencyPlot;

namespace {

const rv::SpectrumColors kColors{QColor(255, 0, 0), QColor(150, 150, 150), QColor(0, 0, 0), QColor(0, 0, 255)};

struct Spectrum {
    std::vector<double> current = std::vector<double>(1024, -120.0);
    std::vector<double> average = std::vector<double>(1024, -120.0);
    QImage canvas;
    int64_t paint(QSize size, int64_t previousPeak = 0)
    {
        canvas = QImage(size, QImage::Format_RGB32);
        canvas.fill(Qt::magenta);
        QPainter painter(&canvas);
        return FrequencyPlot::paint(painter, size, current.data(), average.data(), kColors, previousPeak);
    }
};

} // namespace

TEST(FrequencyPlot, PeakComesFromTheCurrentSpectrumOnly)
{
    Spectrum s;
    s.current[100] = -10.0;
    EXPECT_EQ(s.paint(QSize(246, 89)), 1532) << "800 + 100 * 1800 / 246, rounded";

    Spectrum raised;
    raised.current[2] = -50.0;  // 10 above the baseline: a peak
    raised.average[5] = -10.0;  // the smoothed spectrum lifts the scale to 50
    raised.current[10] = -20.0; // 40: below the scale, not a peak
    // Column frequency here is 800 + index × 1800 / 246, so index 2 gives 814.6, which rounds to
    // 815, and index 20 gives 946.3, which rounds to 946.
    EXPECT_EQ(raised.paint(QSize(246, 89)), 815);
    raised.current[20] = -5.0; // 55: above it
    EXPECT_EQ(raised.paint(QSize(246, 89)), 946);

    Spectrum ties;
    ties.current[30] = -20.0;
    ties.current[31] = -20.0;
    // Index 30 gives 800 + 219.5 = 1019.5, rounded up to 1020.
    EXPECT_EQ(ties.paint(QSize(246, 89)), 1020) << "the lower frequency wins";
}

TEST(FrequencyPlot, SilenceKeepsThePreviousPeakAndDrawsNoBars)
{
    Spectrum s;
    // With nothing above the baseline, the previous peak comes back unchanged: 0 or 1234.
    EXPECT_EQ(s.paint(QSize(246, 89)), 0);
    EXPECT_EQ(s.paint(QSize(246, 89), 1234), 1234);
    for (int y = 0; y < 78; ++y)
        ASSERT_NE(s.canvas.pixel(50, y), kColors.bars.rgb()) << y;
    EXPECT_EQ(FrequencyPlot::peakLabel(1234), "1234 Hz");
}

TEST(FrequencyPlot, BarsDashesTicksAndMarkersByPixel)
{
    Spectrum s;
    s.current[50] = 0.0; // 60 above the baseline: reaches the top
    s.paint(QSize(246, 89));
    EXPECT_EQ(s.canvas.pixel(50, 1), kColors.bars.rgb());
    EXPECT_EQ(s.canvas.pixel(50, 77), kColors.bars.rgb());
    EXPECT_EQ(s.canvas.pixel(50, 78), FrequencyPlot::complement(kColors.bars).rgb())
        << "the dash is drawn over the bar";
    EXPECT_EQ(s.canvas.pixel(52, 40), kColors.background.rgb());
    EXPECT_EQ(s.canvas.pixel(52, 79), FrequencyPlot::complement(kColors.bars).rgb()) << "the smoothed dash";
    // Markers follow the same mapping: 205 × 1800 / 246 = 1500, so column 205 is 2300 Hz.
    EXPECT_EQ(s.canvas.pixel(95, 10), kColors.markers.rgb()) << "1500 Hz marker";
    EXPECT_EQ(s.canvas.pixel(205, 10), kColors.markers.rgb()) << "2300 Hz marker";
    EXPECT_EQ(s.canvas.pixel(13, 86), kColors.ticks.rgb()) << "900 Hz tick";
    EXPECT_EQ(s.canvas.pixel(13, 70), kColors.background.rgb());
}

TEST(FrequencyPlot, WideCanvasIsFilledButDrawsOnlyTheFirst1024Columns)
{
    Spectrum s;
    s.current[1023] = 0.0;
    // Beyond 1024 columns the scale stays at 1024: index 1023 gives 1023 × 1800 / 1024 ≈ 1798, not
    // the 1535 a 1200-wide scale would give.
    EXPECT_EQ(s.paint(QSize(1200, 89)), 800 + 1798);
    for (int x = 1030; x < 1200; x += 7)
        for (int y = 0; y < 89; y += 11)
            ASSERT_EQ(s.canvas.pixel(x, y), kColors.background.rgb()) << x << "," << y;
}
