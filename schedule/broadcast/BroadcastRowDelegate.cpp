/*
 * Paints each cell through QStyledItemDelegate with adjusted options. For rows not in progress,
 * cellOptions removes the selection highlight and paints selected text red.
 */
#include "schedule/broadcast/BroadcastRowDelegate.h"

#include "schedule/broadcast/BroadcastListModel.h"

namespace rv {

QStyleOptionViewItem BroadcastRowDelegate::cellOptions(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QStyleOptionViewItem cell(option);
    if (index.data(BroadcastListModel::kInProgressRole).toBool())
        return cell;
    if (cell.state & QStyle::State_Selected) {
        cell.state &= ~QStyle::State_Selected;
        cell.palette.setColor(QPalette::Text, BroadcastListModel::kSelectedWaitingText);
    }
    return cell;
}

void BroadcastRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, cellOptions(option, index), index);
}

} // namespace rv
