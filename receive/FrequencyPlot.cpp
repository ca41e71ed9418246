/*
 * Draws a spectrum from 800 to 2600 Hz: ticks every 100 Hz in a 10-pixel bottom strip, full-height
 * markers at 1500 and 2300 Hz, one bar per column for the current spectrum and a short dash for
 * the average. levelScale first runs over both arrays to set a shared vertical scale and the peak
 * frequency that paint returns.
 */
#include "receive/FrequencyPlot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

struct Scale {
    double top = 1.0;
    int64_t peak = 0;
    bool peakFound = false;
};

// The largest level of both spectra sets the scale; only the current one
// names the peak, and on equal values the lower frequency wins.
Scale levelScale(const double *current, const double *average, int columns)
{
    Scale scale;
    for (int i = 0; i < columns; ++i) {
        const double level = current[i] + FrequencyPlot::kBaselineDb;
        // A column names the peak only when its current level beats every level seen so far,
        // averages of earlier columns included.
        if (level > scale.top) {
            scale.top = level;
            // Columns map linearly onto 800–2600 Hz, rounded to the nearest Hz: with 400 columns,
            // i = 100 gives 1250.
            scale.peak = int64_t(std::floor(800.0 + double(i) * 1800.0 / double(columns) + 0.5));
            scale.peakFound = true;
        }
        scale.top = std::max(scale.top, average[i] + FrequencyPlot::kBaselineDb);
    }
    return scale;
}

int columnOf(int hz, int columns)
{
    // Integer division truncates: with 600 columns, 1500 Hz falls on column 233, and 2600 Hz falls
    // on x = columns.
    return (hz - 800) * columns / 1800;
}

void drawTicksAndMarkers(QPainter &painter, int columns, int height, const SpectrumColors &colors)
{
    for (int hz = 800; hz <= 2600; hz += 100) {
        painter.setPen(QPen(colors.ticks, hz == 1500 || hz == 2300 ? 3 : 1));
        const int x = columnOf(hz, columns);
        painter.drawLine(x, height, x, height - 8);
    }
    painter.setPen(QPen(colors.markers, 3));
    for (int hz : {1500, 2300})
        painter.drawLine(columnOf(hz, columns), height, columnOf(hz, columns), 0);
}

} // namespace

QColor FrequencyPlot::complement(const QColor &color)
{
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

int64_t FrequencyPlot::paint(QPainter &painter, const QSize &canvas, const double *current, const double *average,
                             const SpectrumColors &colors, int64_t previousPeak)
{
    const int columns = std::min(canvas.width(), kMaxColumns);
    const int height = canvas.height();
    painter.fillRect(QRect(QPoint(0, 0), canvas), colors.background);
    // An empty canvas gets only its background, and the previous peak stands.
    if (columns <= 0)
        return previousPeak;
    drawTicksAndMarkers(painter, columns, height, colors);

    const Scale scale = levelScale(current, average, columns);
    // top never falls below 1.0, so k is finite. The largest level reaches the canvas top, and
    // every bar starts above the tick strip.
    const double k = double(height - 10) / scale.top;
    const QPen barPen(colors.bars, 1);
    const QPen dashPen(complement(colors.bars), 1);
    for (int x = 0; x < columns; ++x) {
        // Levels below the baseline clamp to an empty bar.
        const int bar = int(std::max(0.0, (current[x] + kBaselineDb) * k));
        const int dash = int(std::max(0.0, (average[x] + kBaselineDb) * k));
        painter.setPen(barPen);
        painter.drawLine(x, height - 10, x, height - (10 + bar));
        painter.setPen(dashPen);
        // The average shows as a 3-pixel mark in the bars' complementary colour; red bars, for
        // example, give cyan marks.
        painter.drawLine(x, height - (10 + dash) + 1, x, height - (10 + dash) - 1);
    }
    // When no column names a peak, the previous one is returned, so the reading holds steady.
    return scale.peakFound ? scale.peak : previousPeak;
}

} // namespace rv
