/*
 * Paints each cell from the model's GraphicalRow rather than from item data. It clears the cell to
 * the base colour, then hands the label or the time line and hour scale to TimeLinePainter. The
 * clock is read at every paint, so the current-minute marker follows repaints.
 */
#include "schedule/views/GraphicalScheduleDelegate.h"

#include "schedule/broadcast/ScheduleValues.h"
#include "schedule/views/GraphicalSchedule.h"
#include "schedule/views/TimeLinePainter.h"

#include <QPainter>

namespace rv {

GraphicalScheduleDelegate::GraphicalScheduleDelegate(const GraphicalScheduleModel &rows, UtcClock clock,
                                                     QObject *parent)
    : QStyledItemDelegate(parent), m_rows(rows), m_clock(std::move(clock))
{
}

void GraphicalScheduleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const GraphicalRow *row = m_rows.row(index.row());
    // An index with no row paints nothing, not even the background.
    if (!row)
        return;
    const QRectF cell = option.rect;
    // Saving and restoring the painter keeps this cell's font and pen from leaking into the next
    // cell painted.
    painter->save();
    painter->fillRect(option.rect, option.palette.base()); // over the selection the list may have drawn
    painter->setFont(option.font);
    if (index.column() == GraphicalScheduleModel::kLabelColumn) {
        TimeLinePainter::paintLabel(*painter, cell, *row);
    } else if (index.column() == GraphicalScheduleModel::kTimeLineColumn) {
        TimeLinePainter::paintTimeLine(*painter, cell, *row, utcMinuteOfDay(m_clock()));
        TimeLinePainter::paintHourScale(*painter, cell);
        // Pen width 0 is Qt's cosmetic one-pixel line, whatever the painter's scale.
        painter->setPen(QPen(kBorderColour, 0, Qt::DotLine));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    painter->restore();
}

} // namespace rv
