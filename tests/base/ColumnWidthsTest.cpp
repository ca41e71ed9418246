/*
 * Tests rv::ColumnWidths, which turns a comma-separated text of fixed widths and starred shares
 * into widths for a given total, and which applies such a text to a table view so its columns
 * follow the view's width.
 */
#include "base/ColumnWidths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

using rv::ColumnWidths;

TEST(ColumnWidths, FixedWidthsFirstThenSharesOfTheRest)
{
    // First case traced: the fixed fields take 340 of 650, leaving 310, which 3* and 2* split as
    // 186 and 124. In a total of 300 the fixed fields already take 340, so the shares get 0. For
    // "100" over 400, the two left-out columns share 300 as 150 each.
    const struct {
        const char *text;
        int columns;
        int total;
        std::vector<int> widths;
    } cases[] = {
        {"60,70,50,50,3*,2*,0,110", 8, 650, {60, 70, 50, 50, 186, 124, 0, 110}},
        {"60,70,50,50,3*,2*,0,110", 8, 300, {60, 70, 50, 50, 0, 0, 0, 110}}, // nothing left to share
        {"210,*", 2, 848, {210, 638}},
        {"*,*,*", 3, 100, {33, 33, 34}},    // the rounding leftover goes to the last share
        {"100", 3, 400, {100, 150, 150}},   // columns the text leaves out take a share
        {"x,-5,2*", 3, 300, {75, 75, 150}}, // unreadable fields take a share too
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColumnWidths::widthsFor(c.text, c.columns, c.total), c.widths) << c.text << " in " << c.total;
}

TEST(ColumnWidths, AViewKeepsItsColumnsAtTheirWidthsWhenResized)
{
    QStandardItemModel model(3, 3);
    QTableView view;
    view.setModel(&model);
    // With no vertical scroll bar, the viewport width depends on the view's size alone, so the
    // last column is expected to be exactly that width less 50.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ColumnWidths::apply(&view, "50,0,*");
    view.resize(400, 200);
    view.show();
    // Lets the show and resize events reach the view before the widths are read.
    QApplication::processEvents();
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_EQ(view.columnWidth(0), 50);
    EXPECT_EQ(view.columnWidth(2), view.viewport()->width() - 50);
    view.resize(600, 200);
    QApplication::processEvents();
    EXPECT_EQ(view.columnWidth(2), view.viewport()->width() - 50);
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed) << "the user cannot resize them";
}
