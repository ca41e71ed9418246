/*
 * Paints the graphical schedule's cells: a row's time line, the hour scale, and the row's label
 * text. Each painter draws through inCell, which restores the painter's state when done, so
 * callers' pens, clips and transforms are left as they were. minuteX maps a minute onto a
 * cell-relative x between the margins, and the time line, the hour ticks and the minute marks all
 * share it, so they line up. Text positions are built from measured sizes.
 */
#include "schedule/views/TimeLinePainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace rv::TimeLinePainter {

namespace {
// Texts are measured as wrapped at 1000 points, in whole points.
QSizeF measured(const QPainter &painter, const QString &text)
{
    const QRectF bounds = QFontMetricsF(painter.font()).boundingRect(QRectF(0, 0, 1000, 1e6), Qt::TextWordWrap, text);
    // std::trunc drops the fraction, so a height of 14.7 becomes 14 and the text offsets below
    // work from whole points.
    return {std::trunc(bounds.width()), std::trunc(bounds.height())};
}

void verticalLine(QPainter &painter, double x, double fromY, double toY)
{
    painter.drawLine(QPointF(x, fromY), QPointF(x, toY));
}

void markMinutes(QPainter &painter, const QSizeF &size, const DayMinuteMap &map, double topY)
{
    // map is read at every index from 0 to kMinutesPerDay − 1. Each set minute gets a line from
    // the cell's bottom up to topY: 0 gives full height, h / 2 the lower half.
    for (int m = 0; m < kMinutesPerDay; ++m) {
        if (map[m])
            verticalLine(painter, minuteX(size.width(), m), size.height(), topY);
    }
}

// Runs `paint` with the painter's origin at the cell's top-left corner and
// its drawing held within the cell.
template <class Paint> void inCell(QPainter &painter, const QRectF &cell, Paint paint)
{
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.translate(cell.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint(cell.size());
    painter.restore();
}
} // namespace

double minuteX(double width, int64_t minute)
{
    // Minute 0 lands at kMargin and minute kMinutesPerDay at width − kMargin. Negative minutes or
    // later ones move into the margins or past them.
    const double perMinute = (width - 2 * kMargin) / kMinutesPerDay;
    return kMargin + static_cast<double>(minute) * perMinute;
}

void paintTimeLine(QPainter &painter, const QRectF &cell, const GraphicalRow &row, int64_t nowMinute)
{
    inCell(painter, cell, [&](const QSizeF &size) {
        const double h = size.height();
        painter.setPen(kLoggedColour);
        // The order matters because later lines cover earlier ones. Logged lines go first,
        // scheduled ones over them, and the now marker over both.
        markMinutes(painter, size, row.logged, 0);
        painter.setPen(kScheduledColour);
        markMinutes(painter, size, row.scheduled, h / 2);
        const auto marker = [&](int64_t minute) { verticalLine(painter, minuteX(size.width(), minute), h, 0); };
        painter.setPen(kNowColour);
        // The now marker is three minute positions wide (−1, 0, +1), with edge lines at +2 and −3.
        for (int64_t offset : {0, -1, 1})
            marker(nowMinute + offset);
        painter.setPen(kNowEdgeColour);
        for (int64_t offset : {2, -3})
            marker(nowMinute + offset);
    });
}

void paintHourScale(QPainter &painter, const QRectF &cell)
{
    inCell(painter, cell, [&](const QSizeF &size) {
        painter.setPen(kTextColour);
        for (int hour = 0; hour < 24; ++hour) {
            const QString label = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
            const QSizeF text = measured(painter, label);
            // Hour h sits at minute h·60. The label's baseline is at 2/3 of its height plus 2, and
            // the tick starts 2 points below that baseline.
            const double x = minuteX(size.width(), hour * 60);
            painter.drawText(QPointF(x - text.width() / 2, text.height() / 1.5 + 2), label);
            verticalLine(painter, x, text.height() / 1.5 + 4, size.height());
        }
    });
}

void paintLabel(QPainter &painter, const QRectF &cell, const GraphicalRow &row)
{
    inCell(painter, cell, [&](const QSizeF &size) {
        painter.setPen(kTextColour);
        const QString first = row.frequencyLabel() + QStringLiteral("   ") + row.callsign;
        painter.drawText(QPointF(10, measured(painter, first).height() / 1.5 + 2), first);
        // The station's baseline is counted up from the cell's bottom by its height / 2.2, so it
        // stays on the last line however tall the cell is.
        painter.drawText(QPointF(10, size.height() - measured(painter, row.station).height() / 2.2), row.station);
    });
}

} // namespace rv::TimeLinePainter
