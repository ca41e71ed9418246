#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <cstdint>

class QPainter;

namespace rv {

struct SpectrumColors {
    QColor bars;
    QColor background;
    QColor ticks;
    QColor markers;
};

// The spectrum display: 800 to 2600 Hz across the canvas (at most 1024
// columns), ticks every 100 Hz, markers at 1500 and 2300 Hz, the current
// spectrum as bars and the smoothed one as short dashes in the bars'
// complementary colour, scaled so that the largest value reaches the top.
class FrequencyPlot {
public:
    static constexpr int kMaxColumns = 1024;
    static constexpr double kBaselineDb = 60.0;

    // Paints and returns the peak frequency of the current spectrum, or
    // `previousPeak` when no value rises above the baseline. `current` and
    // `average` hold at least min(width, 1024) values.
    static int64_t paint(QPainter &painter, const QSize &canvas, const double *current, const double *average,
                         const SpectrumColors &colors, int64_t previousPeak);

    static QString peakLabel(int64_t peakHz) { return QString::number(peakHz) + " Hz"; }
    static QColor complement(const QColor &color);
};

} // namespace rv
