#pragma once

#include <QString>

#include <vector>

class QTableView;

namespace rv {

// Column widths given as one text, one entry a column, separated by commas:
// a number is a fixed width in points, "n*" a share n of the width the fixed
// columns leave ("*" is "1*"). "80,80,40,5*,3*,80" over 600 points gives
// columns 3 and 4 5/8 and 3/8 of the 320 left. Shares never go below 0.
std::vector<int> columnWidths(const QString &spec, int available);

// Keeps the columns of `view` at the widths of `spec` over the width of its
// viewport, whenever that changes; the user cannot resize them.
void keepColumnWidths(QTableView *view, const QString &spec);

} // namespace rv
