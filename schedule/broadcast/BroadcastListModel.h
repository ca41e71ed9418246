#pragma once

#include "schedule/broadcast/BroadcastList.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

namespace rv {

// The broadcast list: every broadcast of the schedule, those in progress
// first, with the stored slant corrections in the Slant column, the one
// column the user edits. The window rebuilds it once a minute and on a change
// of the frequency offset, always with the current UTC time.
//
// A rebuild keeps the number of rows, so it reports changed cells and not a
// new list: a view keeps its selected row number and its scroll position, and
// the selection follows the row number, not the broadcast.
class BroadcastListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Background of the rows that are not in progress.
    static inline const QColor kWaitingBackground{220, 220, 220};
    // Text colour of the selected row when it is not in progress.
    static inline const QColor kSelectedWaitingText{255, 0, 0};
    // True for a row in progress.
    static constexpr int kInProgressRole = Qt::UserRole + 1;

    explicit BroadcastListModel(QObject *parent = nullptr);

    void setEntries(std::vector<ScheduleEntry> entries);
    void setFrequencyOffset(double kHz) { m_frequencyOffsetKHz = kHz; }
    double frequencyOffset() const { return m_frequencyOffsetKHz; }

    // The skew entries kept in the settings.
    void setStoredSkews(const QStringList &skews) { m_storedSkews = skews; }
    const QStringList &storedSkews() const { return m_storedSkews; }

    // Builds the rows anew for `utcNow` and fills in the stored slants.
    void rebuild(const QDateTime &utcNow);

    // Stores the skew entries of the current rows, as the window's close
    // does. With no rows (the schedule data is missing) nothing can stand for
    // the stored entries, and they are kept; returns whether they changed.
    bool storeSkewsFromRows();

    const std::vector<BroadcastRow> &rows() const { return m_rows; }
    const BroadcastRow *row(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edit of a Slant cell spreads to every row of that call sign and
    // frequency and is stored at once.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The list's column widths: fixed points, shares of the rest ("3*"), 0 hidden.
    static QString columnWidths() { return QStringLiteral("60,70,50,50,3*,2*,0,110"); }

signals:
    void storedSkewsChanged(const QStringList &skews);

private:
    std::vector<ScheduleEntry> m_entries;
    double m_frequencyOffsetKHz = -1.9;
    QStringList m_storedSkews;
    std::vector<BroadcastRow> m_rows;
};

} // namespace rv
