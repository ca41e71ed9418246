#include "base/ColumnWidths.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

TEST(ColumnWidths, FixedWidthsAndSharesOfTheRest)
{
    const struct {
        const char *spec;
        int available;
        std::vector<int> widths;
    } cases[] = {
        {"80,80,40,5*,3*,80", 600, {80, 80, 40, 200, 120, 80}},
        {"210,*", 848, {210, 638}},
        {"60,70,50,50,3*,2*,0,110", 600, {60, 70, 50, 50, 156, 104, 0, 110}},
        {"80,80,40,5*,3*,80", 100, {80, 80, 40, 0, 0, 80}}, // no room left: shares are 0
        {"*,*", 9, {4, 4}},
        {"0*,*", 50, {0, 50}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rv::columnWidths(c.spec, c.available), c.widths) << c.spec << " over " << c.available;
}

TEST(ColumnWidths, FollowTheViewWhenItIsResized)
{
    QStandardItemModel model(1, 2);
    QTableView view;
    view.setModel(&model);
    rv::keepColumnWidths(&view, "210,*");
    view.resize(900, 300);
    view.show();
    const int wide = view.viewport()->width();
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 210);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), wide - 210);
    view.resize(600, 300);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), view.viewport()->width() - 210);
    EXPECT_LT(view.horizontalHeader()->sectionSize(1), wide - 210);
}
