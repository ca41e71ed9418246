#include "base/ColumnWidths.h"

#include "base/LeadingNumber.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

struct Column {
    bool proportional = false;
    double amount = 0; // points, or the share
};

Column columnOf(QString entry)
{
    entry = entry.trimmed();
    if (!entry.endsWith(u'*'))
        return {false, std::max(0.0, leadingNumber(entry.toUtf8()))};
    entry.chop(1);
    return {true, entry.isEmpty() ? 1.0 : std::max(0.0, leadingNumber(entry.toUtf8()))};
}

// Applies the widths to the view's columns whenever its viewport is resized.
class ColumnWidthKeeper : public QObject {
public:
    ColumnWidthKeeper(QTableView *view, QString spec) : QObject(view), m_view(view), m_spec(std::move(spec))
    {
        QHeaderView *header = view->horizontalHeader();
        header->setMinimumSectionSize(0);
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Fixed);
        view->viewport()->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    void apply()
    {
        const std::vector<int> widths = columnWidths(m_spec, m_view->viewport()->width());
        for (int column = 0; column < int(widths.size()); ++column)
            m_view->horizontalHeader()->resizeSection(column, widths[column]);
    }

    QTableView *m_view;
    QString m_spec;
};

} // namespace

std::vector<int> columnWidths(const QString &spec, int available)
{
    std::vector<Column> columns;
    double fixed = 0, shares = 0;
    for (const QString &entry : spec.split(u',')) {
        columns.push_back(columnOf(entry));
        (columns.back().proportional ? shares : fixed) += columns.back().amount;
    }
    const double left = std::max(0.0, available - fixed);
    std::vector<int> widths;
    for (const Column &column : columns) {
        const double width = column.proportional ? (shares > 0 ? left * column.amount / shares : 0) : column.amount;
        widths.push_back(int(std::floor(std::min(width, 1e6))));
    }
    return widths;
}

void keepColumnWidths(QTableView *view, const QString &spec)
{
    new ColumnWidthKeeper(view, spec);
}

} // namespace rv
