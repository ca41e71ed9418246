/*
 * Table model over a vector of ProgrammableEntry: one row per entry and one column per field. Row
 * and data changes go through Qt's begin/end calls or its dataChanged and layoutChanged signals,
 * and the constructor connects those signals to drop the cached due index. dueIndex therefore
 * rebuilds it lazily on the next call. sort orders a permutation of row numbers, then moves the
 * entries and remaps persistent indexes from the permutation.
 */
#include "schedule/views/ProgScheduleModel.h"

#include "base/Frequency.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <algorithm>
#include <numeric>

namespace rv {

namespace {
const QString kHeadings[ProgrammableEntry::kFieldCount] = {
    QStringLiteral("Call"),    QStringLiteral("Freq"),    QStringLiteral("Time"),
    QStringLiteral("Station"), QStringLiteral("Country"), QStringLiteral("Slant"),
};

bool isNumericColumn(int column)
{
    // Columns 2 and 5 are Time and Slant, in the order of kHeadings.
    return column == ProgrammableEntry::kFreqField || column == 2 || column == 5;
}

double valueIn(const ProgrammableEntry &entry, int column)
{
    const QString text = entry.field(column);
    // Freq goes through frequencyValue and every other numeric column through numericValue.
    return column == ProgrammableEntry::kFreqField ? frequencyValue(text) : numericValue(text);
}

int compareTexts(const QString &a, const QString &b)
{
    const int byLocale = QString::localeAwareCompare(a, b);
    // localeAwareCompare may return any negative or positive number; clamping it to -1, 0 or 1
    // gives the same range as compareNumerically.
    return byLocale < 0 ? -1 : (byLocale > 0 ? 1 : 0);
}
} // namespace

ProgScheduleModel::ProgScheduleModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The model listens to its own signals, so every path that emits them, setData and sort
    // included, invalidates the index; the connections end with the model.
    const auto forgetIndex = [this] { m_dueIndex.reset(); };
    connect(this, &QAbstractItemModel::rowsInserted, this, forgetIndex);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forgetIndex);
    connect(this, &QAbstractItemModel::dataChanged, this, forgetIndex);
    connect(this, &QAbstractItemModel::layoutChanged, this, forgetIndex);
    connect(this, &QAbstractItemModel::modelReset, this, forgetIndex);
}

const ProgScheduleDueIndex &ProgScheduleModel::dueIndex(int64_t leadSeconds) const
{
    // The index is also rebuilt when the lead differs: a lead changed from 30 to 60 seconds
    // rebuilds it with no edit. The returned reference lasts until the next change or a call with
    // another lead.
    if (!m_dueIndex || m_dueIndex->leadSeconds() != leadSeconds)
        m_dueIndex.emplace(m_entries, leadSeconds);
    return *m_dueIndex;
}

std::vector<ProgScheduleModel::MenuEntry> ProgScheduleModel::menuItems()
{
    return {{QStringLiteral("Duplicate entry"), MenuItem::DuplicateEntry},
            {QStringLiteral("Delete entry"), MenuItem::DeleteEntry}};
}

void ProgScheduleModel::appendEntries(const std::vector<ProgrammableEntry> &entries)
{
    if (entries.empty())
        return;
    // With 3 rows and 2 new entries the inserted rows are 3 and 4; the early return avoids a begin
    // call whose last row would be before its first.
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(entries.size()) - 1);
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    endInsertRows();
}

void ProgScheduleModel::addEntry(const ProgrammableEntry &entry)
{
    appendEntries({entry});
}

bool ProgScheduleModel::duplicateEntry(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // The copy is taken before inserting because the insert may reallocate m_entries and
    // invalidate a reference to the source row.
    const ProgrammableEntry copy = m_entries[row];
    beginInsertRows({}, row + 1, row + 1);
    m_entries.insert(m_entries.begin() + row + 1, copy);
    endInsertRows();
    return true;
}

bool ProgScheduleModel::deleteEntry(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows({}, row, row);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
    return true;
}

std::optional<int> ProgScheduleModel::compareNumerically(const ProgrammableEntry &a, const ProgrammableEntry &b,
                                                         int column)
{
    if (!isNumericColumn(column))
        return std::nullopt;
    const double x = valueIn(a, column);
    const double y = valueIn(b, column);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int ProgScheduleModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ProgScheduleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ProgrammableEntry::kFieldCount;
}

QVariant ProgScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and Edit both give the stored text, so an editor opens on exactly what the file
    // holds.
    return m_entries[index.row()].field(index.column());
}

QVariant ProgScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ProgrammableEntry::kFieldCount)
        return {};
    return kHeadings[section];
}

Qt::ItemFlags ProgScheduleModel::flags(const QModelIndex &index) const
{
    // Every cell is editable; the Freq rule is kept in setData instead.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool ProgScheduleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    // The model applies the same Freq rule as parse: a refused text leaves the cell unchanged and
    // returns false.
    if (index.column() == ProgrammableEntry::kFreqField && !positiveFrequencyText(value.toString()))
        return false;
    m_entries[index.row()].setField(index.column(), value.toString());
    // This emission also drops the due index, so a changed Time takes effect at the next tick.
    emit dataChanged(index, index);
    return true;
}

void ProgScheduleModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ProgrammableEntry::kFieldCount)
        return;
    const auto compare = [column](const ProgrammableEntry &a, const ProgrammableEntry &b) {
        if (const auto numeric = compareNumerically(a, b, column))
            return *numeric;
        return compareTexts(a.field(column), b.field(column));
    };
    std::vector<int> newOrder(m_entries.size());
    std::iota(newOrder.begin(), newOrder.end(), 0);
    // Row numbers are sorted rather than entries, so each new row still knows its old row for the
    // persistent indexes. stable_sort keeps ties in their previous order, and descending tests c >
    // 0 instead of reversing so that ties keep it as well. For example, Freq 7, 5, 7 ascending
    // gives newOrder 1, 0, 2.
    std::stable_sort(newOrder.begin(), newOrder.end(), [&](int a, int b) {
        const int c = compare(m_entries[a], m_entries[b]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    // Views are told before anything moves. persistentIndexList still holds old row numbers, which
    // newRowOf translates: newOrder {2, 0, 1} gives newRowOf {1, 2, 0}.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<ProgrammableEntry> sorted;
    sorted.reserve(m_entries.size());
    std::vector<int> newRowOf(m_entries.size());
    for (int newRow = 0; newRow < static_cast<int>(newOrder.size()); ++newRow) {
        sorted.push_back(std::move(m_entries[newOrder[newRow]]));
        newRowOf[newOrder[newRow]] = newRow;
    }
    m_entries = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[index.row()], index.column()));
    changePersistentIndexList(before, after);
    // layoutChanged also drops the due index through the constructor's connection.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace rv
