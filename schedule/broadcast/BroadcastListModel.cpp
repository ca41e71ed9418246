/*
 * Serves the broadcast rows to a table view, built from the schedule entries, the frequency offset
 * and the stored skews. rebuild fills in the stored slants. setData spreads a Slant edit through
 * SlantCorrections and then calls storeSkewsFromRows. That emits storedSkewsChanged only when the
 * skew list differs.
 */
#include "schedule/broadcast/BroadcastListModel.h"

#include "base/Log.h"
#include "schedule/broadcast/SlantCorrections.h"

namespace rv {

namespace {
// Indexed by BroadcastColumn. The hidden in-progress column has no heading.
const QString kHeadings[kBroadcastColumnCount] = {
    QStringLiteral("Call"),
    QStringLiteral("Freq"),
    QStringLiteral("Start"),
    QStringLiteral("End"),
    QStringLiteral("Station"),
    QStringLiteral("Country"),
    QString(),
    QStringLiteral("Slant"),
};
} // namespace

BroadcastListModel::BroadcastListModel(QObject *parent) : QAbstractTableModel(parent) { }

void BroadcastListModel::setEntries(std::vector<ScheduleEntry> entries)
{
    m_entries = std::move(entries);
}

void BroadcastListModel::rebuild(const QDateTime &utcNow)
{
    std::vector<BroadcastRow> rows = broadcastRows(m_entries, m_frequencyOffsetKHz, utcNow);
    SlantCorrections::applyEntries(rows, m_storedSkews);
    // Only a change in row count resets the model. With the same count every cell is reported
    // changed, so views keep their row number and scroll position.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    // With no rows, index(rowCount() - 1, …) would be invalid, so nothing is emitted.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kBroadcastColumnCount - 1));
}

bool BroadcastListModel::storeSkewsFromRows()
{
    if (m_rows.empty())
        return false;
    const QStringList skews = SlantCorrections::entriesFromRows(m_rows);
    // An equal list emits nothing, so an edit that leaves the skew entries unchanged writes no
    // settings.
    if (skews == m_storedSkews)
        return false;
    m_storedSkews = skews;
    emit storedSkewsChanged(m_storedSkews);
    return true;
}

const BroadcastRow *BroadcastListModel::row(int index) const
{
    // An out-of-range index, including the -1 of an empty selection, gives nullptr. data and
    // setData return early on it.
    if (index < 0 || index >= rowCount())
        return nullptr;
    return &m_rows[index];
}

int BroadcastListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int BroadcastListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kBroadcastColumnCount;
}

QVariant BroadcastListModel::data(const QModelIndex &index, int role) const
{
    const BroadcastRow *r = row(index.row());
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r->cell(index.column());
    case Qt::BackgroundRole:
        // An empty variant leaves rows in progress with the view's own background.
        return r->inProgress ? QVariant() : QVariant(kWaitingBackground);
    case kInProgressRole:
        return r->inProgress;
    default:
        return {};
    }
}

QVariant BroadcastListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kBroadcastColumnCount)
        return {};
    return kHeadings[section];
}

Qt::ItemFlags BroadcastListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == kSlantColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool BroadcastListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != kSlantColumn || !row(index.row()))
        return false;
    const QString slant = value.toString();
    const BroadcastRow &edited = m_rows[index.row()];
    qCDebug(lcSchedule).noquote() << edited.callsign << edited.frequencyKHz() << slant;
    // Only rows whose slant spread actually changed are reported, one Slant cell each.
    for (int changed : SlantCorrections::spread(m_rows, index.row(), slant)) {
        const QModelIndex cell = this->index(changed, kSlantColumn);
        emit dataChanged(cell, cell);
    }
    storeSkewsFromRows();
    return true;
}

} // namespace rv
