#pragma once

#include "logbook/LogbookFields.h"
#include "logbook/LogbookStore.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <map>
#include <memory>

namespace rv {

// The logbook as the logbook window lists it: one row per entry, in the
// order of the entries' IDs (oldest first), six editable columns (Time, End,
// Freq, Call, Station, Country). An edit writes only the edited field of that
// entry to the store; a text the field cannot take, or a write that fails,
// leaves the entry and the cell as they were.
//
// A logbook of years holds a hundred thousand entries, so the list never
// reads them all: it knows how many there are and reads a page of entries
// when a row of it is shown, keeping the latest pages read. It follows the
// store's changes row by row: an added entry becomes a row at the end, a
// deleted one leaves its row; only when the store cannot say what changed is
// the whole list started over, which costs no more than the rows in view.
class LoggingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 256;
    static constexpr size_t kKeptPages = 64;

    explicit LoggingsModel(LogbookStore &store, QObject *parent = nullptr);

    // Starts the list over from the logbook as it is now.
    void reload();
    // Brings the list up to the logbook's entries: the rows of entries added
    // and deleted since the last listing come and go, the others stay.
    void followChanges();
    // Whether the logbook's entries changed since the list last followed them.
    bool behindTheLogbook() const { return m_store.entriesRevision() != m_listedRevision; }
    // The entry of a row, or nullptr.
    std::shared_ptr<const LogbookRecord> recordAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Page {
        LogbookRecords records;
        uint64_t lastUse = 0;
    };

    // The record of a row, reading its page when it is not kept.
    const std::shared_ptr<LogbookRecord> &entryAt(int row) const;
    // Applies the changes in order; false when the rows no longer match the logbook.
    bool apply(const std::vector<LogbookChange> &changes);
    // The row the entry `id` had before change `index` of `changes`.
    int rowOfDeleted(const std::vector<LogbookChange> &changes, size_t index);
    // Forgets the pages from the one holding `row` on, whose rows moved.
    void forgetPagesFrom(int row);

    LogbookStore &m_store;
    int m_rows = 0;
    int64_t m_listedRevision = -1;
    mutable std::map<int, Page> m_pages; // by page number
    mutable uint64_t m_uses = 0;
};

} // namespace rv
