#pragma once

#include <QStyledItemDelegate>

namespace rv {

// Paints the broadcast list's cells: a row that is not in progress has the
// grey background the model gives it and no selection highlight; selected,
// its text is red. Rows in progress look like any list's rows.
class BroadcastRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The options a cell of `index` is painted with.
    static QStyleOptionViewItem cellOptions(const QStyleOptionViewItem &option, const QModelIndex &index);
};

} // namespace rv
