#pragma once

#include "base/UtcClock.h"

#include <QStyledItemDelegate>

namespace rv {

class GraphicalScheduleModel;

// Paints the graphical schedule's cells itself: the label column and the time
// line with its hour scale and a thin dotted line along its bottom, each on
// the list's base colour: no cell shows a background or selection of its own.
class GraphicalScheduleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `clock` gives the current minute, read at each paint.
    GraphicalScheduleDelegate(const GraphicalScheduleModel &rows, UtcClock clock, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    inline static const QColor kBorderColour{160, 160, 160};

private:
    const GraphicalScheduleModel &m_rows;
    UtcClock m_clock;
};

} // namespace rv
