#pragma once

#include "schedule/broadcast/BroadcastList.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace rv {

// Slant corrections typed into the broadcast list. A correction belongs to a
// call sign and a displayed frequency; it is stored as a skew entry, the call
// sign, TAB, the displayed frequency, TAB, the slant text as typed.
namespace SlantCorrections {

// Puts `slantText` into the Slant cell of every row with the call sign and the
// frequency of row `rowIndex`; returns the indexes of the rows it changed.
std::vector<int> spread(std::vector<BroadcastRow> &rows, int rowIndex, const QString &slantText);

// The skew entries of the rows that carry a slant, in row order, each once.
QStringList entriesFromRows(const std::vector<BroadcastRow> &rows);

// Writes the stored entries into the Slant cells of the rows they match;
// when several match a row the last one wins. Entries that are not three
// TAB-separated fields are skipped; rows no entry matches keep their cell.
void applyEntries(std::vector<BroadcastRow> &rows, const QStringList &entries);

// The slant factor a Slant text asks for: the reciprocal of its numeric
// value, when that value is above 0 and its reciprocal is finite.
std::optional<double> slantFactorOf(const QString &slantText);

} // namespace SlantCorrections

} // namespace rv
