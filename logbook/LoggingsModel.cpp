/*
 * Serves the logbook to a table view one page of 256 entries at a time. reload and followChanges
 * keep the row count and the listed revision in step with the store. entryAt reads pages on
 * demand, keeps at most 64 of them and drops the least recently used. Before a row is added or
 * removed, the kept pages from that row on are forgotten, so the kept pages match the listed rows.
 * An edit goes through setData, which writes one field to the store and then to the kept record.
 */
#include "logbook/LoggingsModel.h"

#include <algorithm>
#include <limits>

namespace rv {

namespace {

// Column n shows field n, so this order must match the field numbers that fieldOf and textMember
// use.
const char *const kHeadings[kLogbookFieldCount] = {"Time", "End", "Freq", "Call", "Station", "Country"};

LogbookField fieldOf(int column)
{
    return static_cast<LogbookField>(column);
}

// The text member of a field; the frequency is the one number.
QString LogbookRecord::*textMember(LogbookField field)
{
    // Indexed by field number. The Freq slot is null, so every caller tests for Freq before
    // dereferencing the member.
    static constexpr QString LogbookRecord::*kMembers[kLogbookFieldCount] = {
        &LogbookRecord::timestamp, &LogbookRecord::timestampEnd, nullptr,
        &LogbookRecord::callsign,  &LogbookRecord::station,      &LogbookRecord::country};
    return kMembers[int(field)];
}

QString cellText(const LogbookRecord &record, LogbookField field)
{
    if (field == LogbookField::Freq)
        return logbookFrequencyText(record.frequencyKHz);
    return record.*textMember(field);
}

void setField(LogbookRecord &record, LogbookField field, const QVariant &value)
{
    if (field == LogbookField::Freq)
        record.frequencyKHz = value.toDouble();
    else
        record.*textMember(field) = value.toString();
}

} // namespace

LoggingsModel::LoggingsModel(LogbookStore &store, QObject *parent) : QAbstractTableModel(parent), m_store(store) { }

void LoggingsModel::reload()
{
    beginResetModel();
    m_pages.clear();
    m_listedRevision = m_store.entriesRevision();
    // The store counts in 64 bits but Qt rows are int, so the count is held to 0..INT_MAX.
    m_rows = int(std::clamp<int64_t>(m_store.numberOfDatabaseRows(), 0, std::numeric_limits<int>::max()));
    endResetModel();
    // With no rows this asks for row -1, which entryAt answers with the empty pointer and no read.
    entryAt(m_rows - 1); // the list opens at its end: that page is read now
}

void LoggingsModel::followChanges()
{
    if (!behindTheLogbook())
        return;
    // Any of three cases starts the list over: the store gives no list of changes, a change
    // matches no row, or the row count still differs from the store's.
    const std::optional<std::vector<LogbookChange>> changes = m_store.changesSince(m_listedRevision);
    if (!changes || !apply(*changes) || m_rows != m_store.numberOfDatabaseRows()) {
        reload();
        return;
    }
    m_listedRevision = m_store.entriesRevision();
}

bool LoggingsModel::apply(const std::vector<LogbookChange> &changes)
{
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].kind == LogbookChange::Kind::Added) {
            // A new entry takes an ID above every other, so its row is the last.
            forgetPagesFrom(m_rows);
            beginInsertRows({}, m_rows, m_rows);
            ++m_rows;
            endInsertRows();
            continue;
        }
        const int row = rowOfDeleted(changes, i);
        // A row outside the list means the rows no longer match the logbook, and followChanges
        // then reloads.
        if (row < 0 || row >= m_rows)
            return false;
        forgetPagesFrom(row);
        beginRemoveRows({}, row, row);
        --m_rows;
        endRemoveRows();
    }
    return true;
}

// The logbook holds the entries as they are after all the changes; the
// entries below `id` that a later change deleted were still there, and those
// it added were not yet.
int LoggingsModel::rowOfDeleted(const std::vector<LogbookChange> &changes, size_t index)
{
    const int64_t id = changes[index].id;
    // A kept page holds the listed rows, so an entry found there gives its row directly: entry 3
    // of page 2 is row 515.
    for (const auto &[number, page] : m_pages) {
        for (size_t i = 0; i < page.records.size(); ++i)
            if (page.records[i]->id == id)
                return number * kPageRows + int(i);
    }
    // Otherwise the count comes from the store's present state, corrected for the later changes
    // below id. With 10 entries below it now and a later change that deleted id 20, the row was
    // 11.
    int64_t row = m_store.countLogEntriesBelow(id);
    for (size_t later = index + 1; later < changes.size(); ++later) {
        if (changes[later].id < id)
            row += changes[later].kind == LogbookChange::Kind::Deleted ? 1 : -1;
    }
    // A negative result clamps to -1, which apply rejects.
    return int(std::clamp<int64_t>(row, -1, std::numeric_limits<int>::max()));
}

void LoggingsModel::forgetPagesFrom(int row)
{
    // Page numbers are the map's keys, so this erases every page numbered row / 256 and above: row
    // 600 drops page 2 onward.
    m_pages.erase(m_pages.lower_bound(row / kPageRows), m_pages.end());
}

const std::shared_ptr<LogbookRecord> &LoggingsModel::entryAt(int row) const
{
    static const std::shared_ptr<LogbookRecord> kNone;
    // Rows outside 0..m_rows-1 return the shared empty pointer without touching the pages.
    if (row < 0 || row >= m_rows)
        return kNone;
    const int number = row / kPageRows;
    auto page = m_pages.find(number);
    if (page == m_pages.end()) {
        // Once 64 pages are kept, the least recently used one goes before a new page is read.
        // m_uses only grows, so the smallest lastUse is the oldest use.
        if (m_pages.size() >= kKeptPages) {
            const auto oldest = std::min_element(m_pages.begin(), m_pages.end(), [](const auto &a, const auto &b) {
                return a.second.lastUse < b.second.lastUse;
            });
            m_pages.erase(oldest);
        }
        // The offset is multiplied in 64 bits. Near the end, the store may return fewer than 256
        // records.
        page = m_pages.emplace(number, Page{m_store.logEntriesFrom(int64_t(number) * kPageRows, kPageRows), 0}).first;
    }
    page->second.lastUse = ++m_uses;
    const size_t at = size_t(row - number * kPageRows);
    // The reference lives only as long as the page stays kept, which is why recordAt and setData
    // hold their own shared_ptr.
    return at < page->second.records.size() ? page->second.records[at] : kNone;
}

std::shared_ptr<const LogbookRecord> LoggingsModel::recordAt(int row) const
{
    return entryAt(row);
}

int LoggingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int LoggingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kLogbookFieldCount;
}

QVariant LoggingsModel::data(const QModelIndex &index, int role) const
{
    const auto record = recordAt(index.row());
    // Display and edit roles give the same text, so an editor opens on what the cell shows.
    if (!record || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cellText(*record, fieldOf(index.column()));
}

QVariant LoggingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kLogbookFieldCount)
        return {};
    return QString::fromLatin1(kHeadings[section]);
}

Qt::ItemFlags LoggingsModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool LoggingsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const std::shared_ptr<LogbookRecord> edited = entryAt(index.row()); // kept through a message box
    if (role != Qt::EditRole || !edited)
        return false;
    const LogbookField field = fieldOf(index.column());
    LogbookRecord &record = *edited;
    if (value.toString() == cellText(record, field))
        return true; // an editor closed without a change writes nothing (a rounded frequency stays exact)
    const std::optional<QVariant> stored = editedFieldValue(field, value.toString());
    // editedFieldValue gives nothing for a text the field cannot take. In that case, as with a
    // failed write, the store and the kept record stay as they were.
    if (!stored || !m_store.updateLogField(record.id, field, *stored)) {
        emit dataChanged(index, index); // the view shows the kept value again
        return false;
    }
    // The record is shared with its kept page, so later reads of the row show the new value
    // without rereading the store.
    setField(record, field, *stored);
    emit dataChanged(index, index);
    return true;
}

} // namespace rv
