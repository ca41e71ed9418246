/*
 * Tests building the schedule rows and the list model. Covered are the in-progress rule across
 * midnight, the order rows are shown in, the cells with their displayed frequency, the UTC title,
 * and a model that rebuilds in place, greys waiting rows and lets only the slant column be edited.
 */
#include "schedule/broadcast/BroadcastListModel.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::BroadcastListModel;
using rv::BroadcastRow;

namespace {

// Every time falls on one day in UTC, so the clock reading is just the given HHMM.
QDateTime utcAt(const QString &hhmm)
{
    return QDateTime(QDate(2024, 6, 1), QTime::fromString(hhmm, "HHmm"), QTimeZone::utc());
}

// "call:flag" of every row, in list order.
QStringList order(const std::vector<BroadcastRow> &rows)
{
    QStringList shown;
    for (const BroadcastRow &row : rows)
        shown << row.callsign + ":" + row.cell(rv::kInProgressColumn);
    return shown;
}

TEST(BroadcastList, InProgressIncludesBothEndMinutesAndRunsPastMidnight)
{
    struct Case {
        int64_t start, end, now;
        bool inProgress;
    };
    // Times are HHMM numbers, and both end minutes count as on the air. An end below the start
    // wraps past midnight, so 2300-0100 covers 0030. Equal start and end is a single minute, and
    // 0000-2400 covers the whole day.
    const std::vector<Case> cases = {
        {1200, 1300, 1200, true}, {1200, 1300, 1300, true}, {1200, 1300, 1301, false}, {1200, 1300, 1159, false},
        {2300, 100, 2300, true},  {2300, 100, 30, true},    {2300, 100, 100, true},    {2300, 100, 101, false},
        {2300, 100, 1200, false}, {1200, 1200, 1200, true}, {1200, 1200, 1201, false}, {0, 2400, 2359, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rv::isInProgress(c.start, c.end, c.now), c.inProgress) << c.start << "-" << c.end << " at " << c.now;
}

TEST(BroadcastList, OnTheAirFirstThenLaterTodayThenTomorrow)
{
    // Each line holds call, station, country, frequency, start and end.
    const auto entries = rv::scheduleEntries("Late,s,c,1,2300,0100\n"
                                             "Noon,s,c,1,1200,1300\n"
                                             "Early,s,c,1,0200,0210\n"
                                             "Dawn,s,c,1,0500,0510\n"
                                             "Eve,s,c,1,1800,1810\n"
                                             "Eve2,s,c,1,1800,1810\n"
                                             "Also,s,c,1,1130,1230\n");
    // At 1200 the broadcasts on the air come first, then those starting later today, then those
    // starting after midnight. Eve and Eve2 have equal times and keep their file order.
    EXPECT_EQ(order(rv::broadcastRows(entries, 0, utcAt("1200"))),
              QStringList({"Noon:Y", "Also:Y", "Eve:N", "Eve2:N", "Late:N", "Early:N", "Dawn:N"}));
    // At 0030 Late, begun the evening before, is on the air, and Also at 1130 now comes ahead of
    // Noon because it starts earlier tomorrow.
    EXPECT_EQ(order(rv::broadcastRows(entries, 0, utcAt("0030"))),
              QStringList({"Late:Y", "Early:N", "Dawn:N", "Also:N", "Noon:N", "Eve:N", "Eve2:N"}));
    EXPECT_EQ(order(rv::broadcastRows(entries, 0, utcAt("2359"))),
              QStringList({"Late:Y", "Early:N", "Dawn:N", "Also:N", "Noon:N", "Eve:N", "Eve2:N"}));
}

TEST(BroadcastList, RowsShowTheFileFieldsAndTheDisplayedFrequency)
{
    // The first line ends in CR, which stays in the end cell. The second line has a non-numeric
    // frequency and start and a blank end, and still becomes a row.
    const auto entries = rv::scheduleEntries("DDK6,Pinneberg,Germany,13882.5,0000,2400\r\n"
                                             "X,Y,Z,words,late,  \n");
    // -1.9 is the offset added to each carrier: 13882.5-1.9 shows as 13880.6, while the row with
    // the unreadable frequency shows only -1.9.
    const auto rows = rv::broadcastRows(entries, -1.9, utcAt("1200"));
    ASSERT_EQ(rows.size(), 2u);
    const QStringList first{"DDK6", "13880.6", "0000", "2400\r", "Pinneberg", "Germany", "Y", ""};
    for (int column = 0; column < rv::kBroadcastColumnCount; ++column)
        EXPECT_EQ(rows[0].cell(column), first[column]) << column;
    EXPECT_EQ(rows[1].frequency, "-1.9");
    EXPECT_EQ(rows[1].start, "late");

    struct Case {
        double carrier, offset;
        QString shown;
    };
    // frequencyText keeps one decimal place even for whole numbers: 4228+0 gives 4228.0 and
    // 122.5+1.04=123.54 gives 123.5.
    for (const Case &c : std::vector<Case>{{4228, -1.9, "4226.1"}, {4228, 0, "4228.0"}, {122.5, 1.04, "123.5"}})
        EXPECT_EQ(rv::frequencyText(c.carrier + c.offset), c.shown);
    // plainNumberText drops a zero fraction, so 60 shows as 60.
    EXPECT_EQ(rv::plainNumberText(-1.9), "-1.9");
    EXPECT_EQ(rv::plainNumberText(60), "60");
}

TEST(BroadcastList, TitleCarriesTheUtcTime)
{
    EXPECT_EQ(rv::broadcastListTitle(utcAt("0905")), "Fax Transmission Schedules 0905 UTC");
    // The zone is UTC-3:30, so 00:10 local is 03:40 UTC, and the title shows the converted time.
    const QDateTime halfHourZone(QDate(2024, 6, 1), QTime(0, 10), QTimeZone(-3 * 3600 - 1800));
    EXPECT_EQ(rv::broadcastListTitle(halfHourZone), "Fax Transmission Schedules 0340 UTC");
}

TEST(BroadcastListModel, RebuildKeepsRowNumbersSoTheSelectionFollowsTheNumber)
{
    BroadcastListModel model;
    model.setFrequencyOffset(-1.9);
    model.setEntries(rv::scheduleEntries("A,s,c,4228,1200,1210\nB,s,c,8677,1300,1310\nC,s,c,1,1400,1410\n"));
    // The two counters tell a full model reset from an in-place update.
    int resets = 0;
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });

    // The first rebuild fills an empty model with one reset. A (1200-1210) is on the air at 1205
    // and shows 4228-1.9.
    model.rebuild(utcAt("1205"));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.index(0, rv::kCallColumn).data().toString(), "A");
    EXPECT_EQ(model.index(0, rv::kFreqColumn).data().toString(), "4226.1");
    // The on-air row has no background, and waiting rows are light grey.
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(220, 220, 220));

    // A ends: it moves last, the others move up; the row count stays.
    model.rebuild(utcAt("1211"));
    // No further reset happens: the reorder arrives as one dataChanged, so a view's selection
    // stays on its row number.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.row(1)->callsign, "C");
    EXPECT_EQ(model.index(2, 0).data().toString(), "A");
}

TEST(BroadcastListModel, HeadingsAndTheOneEditableColumn)
{
    BroadcastListModel model;
    model.setEntries(rv::scheduleEntries("A,s,c,1,0000,0010\n"));
    model.rebuild(utcAt("1200"));
    // The in-progress column has an empty heading.
    const QStringList headings{"Call", "Freq", "Start", "End", "Station", "Country", "", "Slant"};
    for (int column = 0; column < rv::kBroadcastColumnCount; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headings[column]);
        EXPECT_EQ(model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable), column == rv::kSlantColumn);
    }
    // Edits to any column other than slant are refused.
    EXPECT_FALSE(model.setData(model.index(0, rv::kCallColumn), "B"));
    // Widths are fixed pixels. Station and country share the rest 3 to 2, and the in-progress
    // column is 0 wide.
    EXPECT_EQ(BroadcastListModel::columnWidths(), "60,70,50,50,3*,2*,0,110");
}

} // namespace
