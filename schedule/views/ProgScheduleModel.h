#pragma once

#include "schedule/broadcast/ProgrammableEntry.h"
#include "schedule/views/ProgScheduleDueIndex.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

namespace rv {

// The programmable schedule's entries as the window's list: six editable
// columns whose texts are kept exactly as typed; a Freq cell takes only a
// text that gives a positive frequency (base/Frequency.h), as the file does. Rows keep the order they
// came in, changed only by duplicating, deleting and sorting; nothing re-sorts
// by itself. It keeps the entries indexed by their due seconds for the
// trigger, built again after any change.
class ProgScheduleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class MenuItem { DeleteEntry = 1, DuplicateEntry = 2 };
    struct MenuEntry {
        QString text;
        MenuItem item;
    };
    // The context menu of a row: "Duplicate entry" above "Delete entry".
    static std::vector<MenuEntry> menuItems();

    explicit ProgScheduleModel(QObject *parent = nullptr);

    const std::vector<ProgrammableEntry> &entries() const { return m_entries; }
    // The entries by their due seconds for this early-start lead.
    const ProgScheduleDueIndex &dueIndex(int64_t leadSeconds) const;
    void appendEntries(const std::vector<ProgrammableEntry> &entries);
    // Appends one entry at the end, equal ones included.
    void addEntry(const ProgrammableEntry &entry);
    // Puts a copy of the row directly below it.
    bool duplicateEntry(int row);
    bool deleteEntry(int row);

    // How two entries compare by a column, for sorting: Freq, Time and Slant
    // by their numeric values (a decimal comma read in Freq) (-1, 0 or 1); the text columns give nothing and
    // are ordered by their text.
    static std::optional<int> compareNumerically(const ProgrammableEntry &a, const ProgrammableEntry &b, int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Sorts the rows once by the column, equal rows keeping their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString columnWidths() { return QStringLiteral("80,80,40,5*,3*,80"); }

private:
    std::vector<ProgrammableEntry> m_entries;
    mutable std::optional<ProgScheduleDueIndex> m_dueIndex; // none since the last change
};

} // namespace rv
