#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QTableView;
class QWidget;

namespace rv {

// Column widths given as one text, as the program's lists take them
// ("60,70,50,50,3*,2*,0,110"): a whole number is a fixed width in pixels, "n*"
// takes n shares of the width the fixed columns leave ("*" is one share), and
// 0 hides the column. A column the text does not name, or names with
// something else, takes one share.
class ColumnWidths : public QObject {
    Q_OBJECT
public:
    // The widths for a list `totalWidth` pixels wide. The shares take what the
    // fixed columns leave (nothing when they leave nothing); rounding leftovers
    // go to the last shared column, so the columns fill the width exactly.
    static std::vector<int> widthsFor(const QString &text, int columnCount, int totalWidth);

    // Keeps the columns of `view` at these widths whenever it is resized; the
    // user cannot resize them, and columns of width 0 are hidden.
    static ColumnWidths *apply(QTableView *view, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ColumnWidths(QTableView *view, QString text);
    void follow();

    QTableView *m_view;
    QWidget *m_viewport;
    QString m_text;
};

} // namespace rv
