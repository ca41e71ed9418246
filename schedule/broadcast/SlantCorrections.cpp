/*
 * Holds slant texts for broadcast rows, keyed by call sign and the frequency's numeric value.
 * spread copies a typed slant to every matching row, entriesFromRows turns row slants into
 * TAB-joined skew entries for storage, and applyEntries writes stored entries back onto rows,
 * matching them the same way. slantFactorOf turns a slant text into a factor.
 */
#include "schedule/broadcast/SlantCorrections.h"

#include "schedule/broadcast/ScheduleValues.h"

#include <cmath>

namespace rv::SlantCorrections {

namespace {
const QChar kTab = u'\t';

bool belongsTo(const BroadcastRow &row, const QString &callsign, double kHz)
{
    // Frequencies match by exact equality of doubles; a stored entry's frequency text is read
    // through numericValue before the comparison.
    return row.callsign == callsign && row.frequencyKHz() == kHz;
}
} // namespace

std::vector<int> spread(std::vector<BroadcastRow> &rows, int rowIndex, const QString &slantText)
{
    // An index outside the rows changes nothing and reports no rows.
    if (rowIndex < 0 || rowIndex >= static_cast<int>(rows.size()))
        return {};
    const QString callsign = rows[rowIndex].callsign;
    const double kHz = rows[rowIndex].frequencyKHz();
    std::vector<int> changed;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (belongsTo(rows[i], callsign, kHz)) {
            // The chosen row is among the matches; an empty slantText clears every matching cell.
            rows[i].slant = slantText;
            changed.push_back(i);
        }
    }
    return changed;
}

QStringList entriesFromRows(const std::vector<BroadcastRow> &rows)
{
    QStringList entries;
    for (const BroadcastRow &row : rows) {
        if (row.slant.isEmpty())
            continue;
        const QString entry = row.callsign + kTab + row.frequency + kTab + row.slant;
        // Rows of one broadcast at several start times give one entry; the search is linear per
        // row.
        if (!entries.contains(entry))
            entries.append(entry);
    }
    return entries;
}

void applyEntries(std::vector<BroadcastRow> &rows, const QStringList &entries)
{
    struct Parsed {
        QString callsign;
        double kHz;
        QString slant;
    };
    std::vector<Parsed> parsed;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(kTab);
        // A slant text that holds a TAB splits into more than three parts, so its entry is
        // dropped.
        if (parts.size() == 3)
            parsed.push_back({parts[0], numericValue(parts[1]), parts[2]});
    }
    for (BroadcastRow &row : rows) {
        // Every parsed entry is tried in order, so a later match overwrites an earlier one.
        for (const Parsed &p : parsed) {
            if (belongsTo(row, p.callsign, p.kHz))
                row.slant = p.slant;
        }
    }
}

std::optional<double> slantFactorOf(const QString &slantText)
{
    if (slantText.isEmpty())
        return std::nullopt;
    const double value = numericValue(slantText);
    // The negated test also rejects NaN; 0 and negatives are rejected, and a tiny value such as
    // 1e-320 has an infinite reciprocal and is rejected too. "0.5" gives 2.0.
    if (!(value > 0.0) || !std::isfinite(1.0 / value))
        return std::nullopt;
    return 1.0 / value;
}

} // namespace rv::SlantCorrections
