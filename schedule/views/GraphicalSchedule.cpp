/*
 * Builds the graphical schedule's rows by reducing schedule entries and logbook records alike to
 * byte maps of one UTC day's minutes, keyed by frequency in whole Hz. Rows are collected in a
 * std::map so that they come out in ascending key order. Logged minutes reach a row only when
 * their key equals its key exactly, so frequencyKey is the shared meeting point for carrier plus
 * offset and logged kHz. The table model holds the finished rows and replaces them as a whole
 * through setRows.
 */
#include "schedule/views/GraphicalSchedule.h"

#include "base/LeadingNumber.h"
#include "base/Log.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rv {

namespace {
// This is the last valid index of a DayMinuteMap, 1439.
constexpr int64_t kLastMinute = kMinutesPerDay - 1;

int64_t withinDay(int64_t minute)
{
    // Any value below 0 becomes 0 and any above 1439 becomes 1439, so the result can always index
    // a DayMinuteMap.
    return std::clamp<int64_t>(minute, 0, kLastMinute);
}
} // namespace

QString GraphicalRow::frequencyLabel() const
{
    // Whole Hz go back to kHz here. For example, 7880500 Hz gives 7880.5.
    return frequencyText(static_cast<double>(frequencyHz) / 1000.0);
}

bool GraphicalRow::hasLoggedMinute() const
{
    return std::any_of(logged.begin(), logged.end(), [](uint8_t minute) { return minute != 0; });
}

namespace GraphicalSchedule {

void addLoggedMinutes(LoggedMinutes &minutes, const LogbookRecords &records)
{
    for (const auto &record : records) {
        // Null records are skipped.
        if (!record)
            continue;
        const int64_t start = loggingTimestampToMinutes(record->timestamp);
        const int64_t end = loggingTimestampToMinutes(record->timestampEnd);
        // If either timestamp gave -1, the record marks nothing. operator[] creates an all-zero
        // map for a frequency not seen before.
        if (start >= 0 && end >= 0)
            setTimes(minutes[frequencyKey(record->frequencyKHz)], start, end);
    }
}

std::vector<GraphicalRow> build(const std::vector<ScheduleEntry> &entries, double frequencyOffsetKHz,
                                const LoggedMinutes &logged, bool onlyLogged)
{
    std::map<int64_t, GraphicalRow> rows; // by key, which is also the order wanted
    for (const ScheduleEntry &entry : entries) {
        const int64_t key = frequencyKey(frequencyOffsetKHz + entry.carrierKHz);
        // Only the first entry on a frequency supplies the callsign, station and country. Later
        // entries on the same key just add their scheduled minutes.
        auto [it, made] = rows.try_emplace(key);
        if (made)
            it->second = GraphicalRow{key, entry.callsign, entry.station, entry.country, {}, {}};
        setTimes(it->second.scheduled, withinDay(hhmmToMinutes(entry.start)), withinDay(hhmmToMinutes(entry.end)));
    }
    // A logged map replaces the row's logged minutes rather than merging with them. A key with no
    // schedule row is only logged for debugging.
    for (const auto &[key, minutes] : logged) {
        const auto it = rows.find(key);
        if (it == rows.end()) {
            qCDebug(lcSchedule) << "Could not find frequency" << key;
            continue;
        }
        it->second.logged = minutes;
    }

    std::vector<GraphicalRow> result;
    result.reserve(rows.size());
    // Rows are moved out of the map, which is not read again.
    for (auto &[key, row] : rows) {
        if (!onlyLogged || row.hasLoggedMinute())
            result.push_back(std::move(row));
    }
    return result;
}

int64_t frequencyKey(double kHz)
{
    // Rounding absorbs floating-point error, so 7880.4999999 kHz and 7880.5 kHz both give 7880500.
    return truncatedToInt64(std::round(kHz * 1000.0));
}

int64_t loggingTimestampToMinutes(const QString &timestamp)
{
    const QStringList dateAndTime = timestamp.split(u' ');
    if (dateAndTime.size() != 2)
        return -1;
    const QStringList fields = dateAndTime[1].split(u':');
    if (fields.size() != 3)
        return -1;
    // Seconds are ignored, and the minimum caps the result at 1439 whatever hour the text holds.
    return std::min(minutesOf(integerValue(fields[0]), integerValue(fields[1])), kLastMinute);
}

void setTimes(DayMinuteMap &map, int64_t start, int64_t end)
{
    start = withinDay(start);
    end = withinDay(end);
    const auto mark = [&map](int64_t from, int64_t to) {
        // The end is inclusive, hence to + 1.
        std::fill(map.begin() + from, map.begin() + to + 1, uint8_t{1});
    };
    // A span that crosses midnight is split. For example, start 1430 and end 10 mark minutes 1430
    // to 1439 and 0 to 10, 21 minutes in all.
    if (end < start) {
        mark(start, kLastMinute);
        mark(0, end);
    } else {
        mark(start, end);
    }
}

QString windowTitle(const QDateTime &utcNow)
{
    return QStringLiteral("Graphical Schedule and Loggings ") + utcHhmmText(utcNow) + QStringLiteral(" UTC");
}

} // namespace GraphicalSchedule

void GraphicalScheduleModel::setRows(std::vector<GraphicalRow> rows)
{
    // Resetting tells attached views to drop every index and row count they hold before the vector
    // changes.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const GraphicalRow *GraphicalScheduleModel::row(int index) const
{
    // Out-of-range indexes give nullptr, which data and the delegate both treat as nothing to
    // show.
    if (index < 0 || index >= rowCount())
        return nullptr;
    return &m_rows[index];
}

int GraphicalScheduleModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table, so any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GraphicalScheduleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant GraphicalScheduleModel::data(const QModelIndex &index, int role) const
{
    const GraphicalRow *r = row(index.row());
    // The time-line column has no display data, and neither does any role other than DisplayRole.
    if (!r || role != Qt::DisplayRole || index.column() != kLabelColumn)
        return {};
    return r->frequencyLabel();
}

} // namespace rv
