/*
 * Turns a width text into one width per column and keeps a table view's columns at those widths.
 * parsed reads each field as pixels or shares, widthsFor splits what the fixed columns leave among
 * the shares, and the object apply makes, owned by the view, reruns that split on each viewport
 * resize.
 */
#include "base/ColumnWidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace rv {

namespace {

struct ColumnWidth {
    int fixed = 0;
    int shares = 0; // 0 for a fixed column
};

// A share field that is empty, not whole or not above zero counts as one share ("3*" gives 3; "*"
// and "0*" give 1). A fixed field that is negative or not a number also takes one share, while "0"
// stays a fixed 0 and hides the column.
ColumnWidth parsed(const QString &field)
{
    const QString text = field.trimmed();
    bool whole = false;
    if (text.endsWith(u'*')) {
        const QString count = text.chopped(1);
        const int shares = count.isEmpty() ? 1 : count.toInt(&whole);
        return {0, count.isEmpty() || (whole && shares > 0) ? shares : 1};
    }
    const int fixed = text.toInt(&whole);
    return whole && fixed >= 0 ? ColumnWidth{fixed, 0} : ColumnWidth{0, 1};
}

} // namespace

std::vector<int> ColumnWidths::widthsFor(const QString &text, int columnCount, int totalWidth)
{
    const QStringList fields = text.split(u',');
    std::vector<ColumnWidth> columns;
    for (int i = 0; i < columnCount; ++i)
        columns.push_back(i < fields.size() ? parsed(fields[i]) : ColumnWidth{0, 1});

    long long fixedTotal = 0;
    long long shareTotal = 0;
    for (const ColumnWidth &column : columns) {
        fixedTotal += column.fixed;
        shareTotal += column.shares;
    }
    // Kept in long long so that many wide fixed columns cannot overflow; when they exceed the
    // total, every share gets 0.
    const long long left = std::max(0LL, totalWidth - fixedTotal);
    std::vector<int> widths;
    long long given = 0;
    int lastShared = -1;
    for (int i = 0; i < columnCount; ++i) {
        const ColumnWidth &column = columns[i];
        if (column.shares == 0) {
            widths.push_back(column.fixed);
            continue;
        }
        // shareTotal is above zero here, since this column has shares. With 100 pixels left and
        // shares 1,1,1 each gets 33, and the 1 left over goes to the last, making 34.
        const long long width = left * column.shares / shareTotal;
        widths.push_back(int(width));
        given += width;
        lastShared = i;
    }
    if (lastShared >= 0)
        widths[lastShared] += int(left - given);
    return widths;
}

ColumnWidths *ColumnWidths::apply(QTableView *view, const QString &text)
{
    return new ColumnWidths(view, text);
}

ColumnWidths::ColumnWidths(QTableView *view, QString text)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_text(std::move(text))
{
    // Fixed sections keep the user from resizing; a minimum of 0 and no stretching keep Qt from
    // widening a narrow share or the last column beyond its computed width.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setMinimumSectionSize(0);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_viewport->installEventFilter(this);
    follow();
}

bool ColumnWidths::eventFilter(QObject *watched, QEvent *event)
{
    // Only the viewport is asked, without calling into the view: the view may
    // already be half torn down when its viewport's last events arrive.
    if (event->type() == QEvent::Resize && watched == m_viewport)
        follow();
    return QObject::eventFilter(watched, event);
}

void ColumnWidths::follow()
{
    // Without a model there is no column count to split the width over.
    if (!m_view->model())
        return;
    const int columnCount = m_view->model()->columnCount();
    const std::vector<int> widths = widthsFor(m_text, columnCount, m_view->viewport()->width());
    for (int column = 0; column < columnCount; ++column) {
        m_view->setColumnHidden(column, widths[column] == 0);
        if (widths[column] > 0)
            m_view->setColumnWidth(column, widths[column]);
    }
}

} // namespace rv
