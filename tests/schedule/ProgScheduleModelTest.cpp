/*
 * Tests for ProgScheduleModel, the table model behind the programmable schedule. They cover
 * adding, duplicating and deleting rows by index, sorting once by a numeric or a text column, six
 * editable headed columns, and the check on the Freq cell. Each test builds its own model from
 * entries made by the helper below and reads the result back as the calls in row order.
 */
#include "schedule/views/ProgScheduleModel.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>

using rv::ProgrammableEntry;
using rv::ProgScheduleModel;

namespace {

// Fields go in the order call, freq, time, station, country, slant. The defaults let each test set
// only the field it checks, and slant is empty unless given.
ProgrammableEntry entry(const QString &call, const QString &freq = "8080", const QString &time = "935",
                        const QString &slant = {})
{
    return {call, freq, time, "Station", "Country", slant};
}

// Collects the call of every row in model order, so one list comparison checks both which rows
// exist and where they stand.
QStringList calls(const ProgScheduleModel &model)
{
    QStringList shown;
    for (const ProgrammableEntry &e : model.entries())
        shown << e.call;
    return shown;
}

TEST(ProgScheduleModel, RowsComeAndGoWhereTheUserSays)
{
    ProgScheduleModel model;
    model.appendEntries({entry("A"), entry("B"), entry("C")});
    model.addEntry(entry("A")); // equal rows are welcome
    EXPECT_EQ(calls(model), QStringList({"A", "B", "C", "A"}));

    // The call is stored with its spaces, not trimmed. The row order is then A, " b ", C, A.
    model.setData(model.index(1, 0), " b ");
    // Duplicating row 1 inserts the copy right after it, giving five rows. Row 4 is then the last
    // one, so its copy goes to the end.
    EXPECT_TRUE(model.duplicateEntry(1));
    EXPECT_TRUE(model.duplicateEntry(4));
    EXPECT_EQ(calls(model), QStringList({"A", " b ", " b ", "C", "A", "A"}));
    EXPECT_EQ(model.entries()[2], model.entries()[1]);

    // Deleting row 0 leaves five rows, so index 5 is one past the end and is refused, like -1. A
    // refused call leaves the list unchanged.
    EXPECT_TRUE(model.deleteEntry(0));
    EXPECT_FALSE(model.deleteEntry(5));
    EXPECT_FALSE(model.duplicateEntry(-1));
    EXPECT_EQ(calls(model), QStringList({" b ", " b ", "C", "A", "A"}));

    // The menu items come from a static list, in the same order as the window's context menu.
    const auto items = ProgScheduleModel::menuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Duplicate entry");
    EXPECT_EQ(items[0].item, ProgScheduleModel::MenuItem::DuplicateEntry);
    EXPECT_EQ(items[1].text, "Delete entry");
    EXPECT_EQ(items[1].item, ProgScheduleModel::MenuItem::DeleteEntry);
}

TEST(ProgScheduleModel, NumericColumnsSortByValueAndTextColumnsByText)
{
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList calls;
    };
    // All five cases start from the same insertion order. Zero and NoSlant tie on freq, time and
    // slant, and stay in insertion order even when descending, so a descending sort is not the
    // ascending list reversed. By text, 12750 would come before 4235; by number it comes last.
    const std::vector<Case> cases = {
        {2, Qt::AscendingOrder, {"Zero", "NoSlant", "Early", "Late", "Big"}}, // 930 before 1000
        {1, Qt::AscendingOrder, {"Zero", "NoSlant", "Early", "Late", "Big"}}, // four digits before five
        {5, Qt::AscendingOrder, {"Zero", "NoSlant", "Early", "Late", "Big"}}, // empty equals 0: order kept
        {0, Qt::AscendingOrder, {"Big", "Early", "Late", "NoSlant", "Zero"}},
        {2, Qt::DescendingOrder, {"Big", "Late", "Early", "Zero", "NoSlant"}},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh model because sort() reorders the rows for good.
        ProgScheduleModel model;
        model.appendEntries({entry("Late", "9000", "1000", "1.2"), entry("Big", "12750", "2300", "1.3"),
                             entry("Zero", "4235", "0000", "0"), entry("Early", "8080", "930", "1.1"),
                             entry("NoSlant", "4235", "0000")});
        model.sort(c.column, c.order);
        EXPECT_EQ(calls(model), c.calls) << "column " << c.column;
    }
    // By value, 10 is greater than 9, so the answer is 1, although "10" sorts before "9" as text.
    // The Station column gets no numeric answer.
    EXPECT_EQ(ProgScheduleModel::compareNumerically(entry("A", "10"), entry("B", "9"), 1), 1);
    EXPECT_EQ(ProgScheduleModel::compareNumerically(entry("A"), entry("B"), 3), std::nullopt);
}

TEST(ProgScheduleModel, SortingIsOnceNotKeptUp)
{
    ProgScheduleModel model;
    model.appendEntries({entry("B", "1", "1000"), entry("A", "1", "930")});
    // The persistent index is on row 0, which holds B before the sort.
    const QPersistentModelIndex selected = model.index(0, 0);
    model.sort(2);
    EXPECT_EQ(calls(model), QStringList({"A", "B"}));
    // The model moves persistent indexes along with their rows while it sorts.
    EXPECT_EQ(selected.row(), 1); // the selection moves with its row
    // The new row, with the earliest time, goes to the end, and raising row 0's time to 2359
    // leaves it at the top: nothing re-sorts.
    model.addEntry(entry("C", "1", "0001"));
    model.setData(model.index(0, 2), "2359");
    EXPECT_EQ(calls(model), QStringList({"A", "B", "C"}));
}

TEST(ProgScheduleModel, SixEditableColumnsWithTheirHeadings)
{
    ProgScheduleModel model;
    model.addEntry(entry("A"));
    const QStringList headings{"Call", "Freq", "Time", "Station", "Country", "Slant"};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headings[column]);
        EXPECT_TRUE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable));
        // Each column takes and returns the text unchanged, surrounding spaces included.
        EXPECT_TRUE(model.setData(model.index(0, column), QStringLiteral(" %1 typed ").arg(column + 1)));
        EXPECT_EQ(model.index(0, column).data().toString(), QStringLiteral(" %1 typed ").arg(column + 1));
    }
    // Call, Freq, Time and Slant get plain numbers, and Station and Country get starred values.
    // The window test sees the Time column at 40.
    EXPECT_EQ(ProgScheduleModel::columnWidths(), "80,80,40,5*,3*,80");
}

// A Freq cell takes only a positive frequency, so no entry hands the tuning
// command an option; a decimal comma counts as the point.
TEST(ProgScheduleModel, AFreqCellTakesOnlyAPositiveFrequency)
{
    ProgScheduleModel model;
    model.addEntry(entry("A", "8080"));
    const QModelIndex freq = model.index(0, 1);
    // Refused are an option-like text, a negative number, an empty cell, a unit alone and zero;
    // after each one the cell still reads 8080.
    for (const char *refused : {"--help", "-8080", "", "kHz", "0"}) {
        EXPECT_FALSE(model.setData(freq, refused)) << refused;
        EXPECT_EQ(freq.data().toString(), "8080") << refused;
    }
    // The comma is kept as typed, but it is read as a decimal point: 7880.5 is greater than
    // 7880.4, so the comparison answers 1.
    EXPECT_TRUE(model.setData(freq, "7880,5"));
    EXPECT_EQ(freq.data().toString(), "7880,5");
    EXPECT_EQ(ProgScheduleModel::compareNumerically(entry("A", "7880,5"), entry("B", "7880.4"), 1), 1);
}

} // namespace
