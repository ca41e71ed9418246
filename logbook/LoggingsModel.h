#pragma once

#include "logbook/LogbookFields.h"
#include "logbook/LogbookStore.h"

#include <QAbstractTableModel>

#include <memory>

namespace rv {

// The logbook as the logbook window lists it: one row per entry, in the
// store's order, six editable columns (Time, End, Freq, Call, Station,
// Country). An edit writes only the edited field of that entry to the store;
// a text the field cannot take, or a write that fails, leaves the entry and
// the cell as they were.
class LoggingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LoggingsModel(LogbookStore &store, QObject *parent = nullptr);

    // Lists every entry of the logbook again.
    void reload();
    // The entry of a row, or nullptr.
    std::shared_ptr<const DatabaseRecordsClass> recordAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    LogbookStore &m_store;
    LogbookRecords m_records;
};

} // namespace rv
