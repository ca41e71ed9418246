#pragma once

#include "logbook/LogbookStore.h"
#include "schedule/broadcast/ScheduleData.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace rv {

constexpr int kMinutesPerDay = 1440;

// One byte per UTC minute of the day, 1 where the minute is occupied.
using DayMinuteMap = std::array<uint8_t, kMinutesPerDay>;

// One row of the graphical schedule: a displayed frequency with the minutes
// of the day in which a broadcast on it is scheduled and those that logbook
// entries on it cover (entries of every date folded onto one day).
struct GraphicalRow {
    int64_t frequencyHz = 0; // the displayed frequency, the row's key
    QString callsign;        // of the first schedule line on this frequency
    QString station;
    QString country;
    DayMinuteMap scheduled{};
    DayMinuteMap logged{};

    // The frequency in kHz as the schedules show it.
    QString frequencyLabel() const;
    bool hasLoggedMinute() const;
};

// The minutes that logbook entries cover, by the entries' frequency as a row
// key; entries of every date are folded onto one day.
using LoggedMinutes = std::map<int64_t, DayMinuteMap>;

namespace GraphicalSchedule {

// Marks the minutes of each record: from its start to its end, both as time
// of day; a record whose start or end is not a timestamp marks nothing.
void addLoggedMinutes(LoggedMinutes &minutes, const LogbookRecords &records);

// The rows for the schedule entries and the logged minutes: one per
// displayed frequency (carrier plus the offset), in ascending frequency; the
// logged minutes of a frequency mark its own row only (a logged frequency
// already holds the offset) and never make a row. With `onlyLogged`, rows
// without a logged minute are left out.
std::vector<GraphicalRow> build(const std::vector<ScheduleEntry> &entries, double frequencyOffsetKHz,
                                const LoggedMinutes &logged, bool onlyLogged);

// A frequency in kHz as a row key: whole Hz, rounded.
int64_t frequencyKey(double kHz);

// The time of day of a logbook timestamp ("YYYY-MM-DD HH:MM:SS") in minutes,
// at most 1439; -1 when the text is not a date, one blank and three
// colon-separated time fields. The date and the seconds are not read.
int64_t loggingTimestampToMinutes(const QString &timestamp);

// Marks the minutes from `start` to `end`, both included, past midnight when
// `end` is before `start`. Minutes are held within the day.
void setTimes(DayMinuteMap &map, int64_t start, int64_t end);

// "Graphical Schedule and Loggings HHMM UTC".
QString windowTitle(const QDateTime &utcNow);

} // namespace GraphicalSchedule

// The rows as a two-column list: the label column, whose text is the
// frequency, and the time-line column, which only the painting fills.
class GraphicalScheduleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kLabelColumn = 0;
    static constexpr int kTimeLineColumn = 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<GraphicalRow> rows);
    const std::vector<GraphicalRow> &rows() const { return m_rows; }
    const GraphicalRow *row(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The list's column widths and row height.
    static QString columnWidths() { return QStringLiteral("210,*"); }
    static constexpr int kRowHeight = 30;

private:
    std::vector<GraphicalRow> m_rows;
};

} // namespace rv
