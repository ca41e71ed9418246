#pragma once

#include "schedule/views/GraphicalSchedule.h"

#include <QColor>
#include <QRectF>

#include <cstdint>

class QPainter;

namespace rv {

// The painting of the graphical schedule's cells. Each function paints into
// `cell` (in the painter's coordinates) with the painter's font; the list
// calls the time line first and the texts over it.
namespace TimeLinePainter {

// The time line keeps this margin, in points, at either end of its cell.
constexpr double kMargin = 20.0;

inline const QColor kLoggedColour{155, 155, 255};
inline const QColor kScheduledColour{255, 0, 0};
inline const QColor kNowColour{255, 255, 0};
inline const QColor kNowEdgeColour{55, 55, 55};
inline const QColor kTextColour{0, 0, 0};

// Where minute `minute` of the day lies across a time line `width` wide,
// from the cell's left edge; minutes outside the day fall into the margins.
double minuteX(double width, int64_t minute);

// The time-line cell's background: logged minutes at full height, scheduled
// minutes over them in the lower half, and the marker of the current minute
// `nowMinute` (minute of the UTC day) over both.
void paintTimeLine(QPainter &painter, const QRectF &cell, const GraphicalRow &row, int64_t nowMinute);

// The time-line cell's hour labels "00" to "23", each centred over a tick
// that runs down to the cell's bottom.
void paintHourScale(QPainter &painter, const QRectF &cell);

// The label cell: the frequency, three blanks and the call sign on the first
// line, the station on the second.
void paintLabel(QPainter &painter, const QRectF &cell, const GraphicalRow &row);

} // namespace TimeLinePainter

} // namespace rv
