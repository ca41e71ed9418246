/*
 * Checks the helpers behind the graphical schedule, all of which work in minutes of the day. They
 * turn HHMM times and logbook timestamps into minutes, mark minute ranges in a DayMinuteMap, and
 * build one GraphicalRow per frequency from schedule text and logged minutes. They also round
 * frequencies to whole-hertz keys, and the file checks the table model and the window title.
 * Logged minutes are first gathered with addLoggedMinutes and then handed to build. The runs
 * helper reads a map back as "first-last" strings, so each expectation reads as minute ranges.
 */
#include "schedule/views/GraphicalSchedule.h"

#include "schedule/broadcast/ScheduleValues.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::DayMinuteMap;
using rv::GraphicalRow;
namespace GraphicalSchedule = rv::GraphicalSchedule;

namespace {

// The occupied minutes of a map as "first-last" runs.
QStringList runs(const DayMinuteMap &map)
{
    QStringList found;
    for (int m = 0; m < rv::kMinutesPerDay; ++m) {
        // A minute starts a run only when it is occupied and the minute before it is not; minute 0
        // has no minute before it, so an occupied minute 0 always starts a run.
        if (!map[m] || (m > 0 && map[m - 1]))
            continue;
        int last = m;
        // Extends the run while the next minute is occupied and stops before kMinutesPerDay, so
        // the map is never read past its last minute; occupied minutes 1380 to 1439 give
        // "1380-1439".
        while (last + 1 < rv::kMinutesPerDay && map[last + 1])
            ++last;
        found << QStringLiteral("%1-%2").arg(m).arg(last);
    }
    return found;
}

// Builds a record with only the frequency and the start and end timestamps set, which are the
// three fields these tests vary.
std::shared_ptr<rv::LogbookRecord> logged(double kHz, const QString &from, const QString &to)
{
    auto record = std::make_shared<rv::LogbookRecord>();
    record->frequencyKHz = kHz;
    record->timestamp = from;
    record->timestampEnd = to;
    return record;
}

TEST(GraphicalSchedule, MinutesOfTheDayFromTimesAndTimestamps)
{
    // Minutes above 59 are not clamped: 1275 gives 12*60+75 = 795. 2400 gives 1440, and -30 passes
    // through unchanged.
    EXPECT_EQ(rv::hhmmToMinutes(1275), 795);
    EXPECT_EQ(rv::hhmmToMinutes(2400), 1440);
    EXPECT_EQ(rv::hhmmToMinutes(-30), -30);

    struct Case {
        QString timestamp;
        int64_t minutes;
    };
    // Only "date HH:MM:SS" with a single space is read, and seconds are dropped (13:05:59 is 785).
    // Hours past the day clamp to 1439, while -5 hours gives -300 unclamped. Forty 9s clamp to
    // 1439, and forty minus signs give 0.
    const std::vector<Case> cases = {
        {"2021-01-01 13:05:59", 785},
        {"2021-01-01 13:05", -1},
        {"2021-01-01  13:05:59", -1},
        {"", -1},
        {"2021-01-01 25:00:00", 1439},
        {"x -5:00:00", -300},
        {"x " + QString(40, '9') + ":0:0", 1439},
        {"x " + QString(40, '-') + ":0:0", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraphicalSchedule::loggingTimestampToMinutes(c.timestamp), c.minutes) << c.timestamp.toStdString();
}

TEST(GraphicalSchedule, DayMinuteMapsMarkBothEndsAndWrapAtMidnight)
{
    struct Case {
        int64_t start, end;
        QStringList runs;
    };
    // Start 1380 (23:00) and end 60 (01:00) wrap into two runs. Both ends are inclusive, so equal
    // ends mark one minute and 0-1439 fills the day. Ends outside the day are clamped, not
    // wrapped.
    const std::vector<Case> cases = {
        {1380, 60, {"0-60", "1380-1439"}},
        {600, 600, {"600-600"}},
        {0, 1439, {"0-1439"}},
        {-5, 5000, {"0-1439"}}, // held within the day
    };
    for (const Case &c : cases) {
        // The braces zero every minute, so runs shows only what setTimes marked.
        DayMinuteMap map{};
        GraphicalSchedule::setTimes(map, c.start, c.end);
        EXPECT_EQ(runs(map), c.runs) << c.start << "-" << c.end;
    }
}

TEST(GraphicalSchedule, OneRowPerDisplayedFrequencyInAscendingOrder)
{
    // CBV and XXX share carrier 4228 (once written as 4228.0) and merge into one row. "BAD,line"
    // has too few fields and gives no row. ZER's words still give a row.
    const auto entries = rv::scheduleEntries("NMG,New Orleans,USA,17146.4,2300,0100\n"
                                             "CBV,Valparaiso,Chile,4228,1115,1129\n"
                                             "XXX,Elsewhere,Nowhere,4228.0,2330,2400\n"
                                             "BAD,line\n"
                                             "ZER,Zero,None,words,x,y\n");
    // -1.9 kHz is added to every carrier, so 4228 becomes 4226.1 kHz, or 4226100 Hz. Rows come
    // sorted by that frequency, which puts ZER's -1900 first.
    const auto rows = GraphicalSchedule::build(entries, -1.9, {}, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].frequencyHz, -1900); // a carrier that is no number: 0 plus the offset
    // ZER's unreadable times act as start and end 0, marking only minute 0.
    EXPECT_EQ(runs(rows[0].scheduled), QStringList{"0-0"});
    EXPECT_EQ(rows[1].frequencyHz, 4226100);
    EXPECT_EQ(rows[1].callsign, "CBV"); // the first line's call sign
    EXPECT_EQ(rows[1].station, "Valparaiso");
    EXPECT_EQ(rows[1].frequencyLabel(), "4226.1");
    // CBV's 1115-1129 is minutes 675 to 689. XXX's 2330-2400 is 1410 to 1440, clamped to 1439, and
    // lands in the same row.
    EXPECT_EQ(runs(rows[1].scheduled), QStringList({"675-689", "1410-1439"}));
    EXPECT_EQ(rows[2].frequencyHz, 17144500);
    EXPECT_EQ(runs(rows[2].scheduled), QStringList({"0-60", "1380-1439"}));
    // NMG's 2300-0100 wraps: 60 minutes from 1380 to 1439 plus 61 from 0 to 60 make 121, which
    // shows the end minute is included.
    EXPECT_EQ(std::count(rows[2].scheduled.begin(), rows[2].scheduled.end(), 1), 121);
}

TEST(GraphicalSchedule, LoggedMinutesFoldEveryDateOntoTheirOwnFrequency)
{
    const auto entries = rv::scheduleEntries("CBV,Valparaiso,Chile,4228,1115,1129\nNMF,Boston,USA,8504,0000,0010\n");
    // The first record crosses midnight into 1430-1439 and 0-10. The two February records on
    // different dates both land on 680-681, because only the minute of the day counts.
    const rv::LogbookRecords records = {
        logged(4226.1, "2024-01-01 23:50:00", "2024-01-02 00:10:00"), // past midnight
        logged(4226.1, "2024-02-07 11:20:30", "2024-02-07 11:20:30"), // one minute, another date
        logged(4226.1, "2024-02-08 11:20:00", "2024-02-08 11:21:00"),
        logged(4226.1, "broken", "2024-02-08 11:21:00"),              // skipped
        logged(9999.9, "2024-02-08 05:00:00", "2024-02-08 06:00:00"), // no such row
        nullptr,
    };
    rv::LoggedMinutes minutes;
    GraphicalSchedule::addLoggedMinutes(minutes, records);
    // Logged minutes are keyed by frequency, so records at 4226.1 reach CBV's row (4228 - 1.9),
    // while NMF at 8502.1 gets none.
    const auto rows = GraphicalSchedule::build(entries, -1.9, minutes, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(runs(rows[0].logged), QStringList({"0-10", "680-681", "1430-1439"}));
    EXPECT_FALSE(rows[1].hasLoggedMinute());

    // With the logged-only flag, only rows that hold a logged minute are kept; with no logged
    // minutes at all, nothing is left.
    const auto onlyLogged = GraphicalSchedule::build(entries, -1.9, minutes, true);
    ASSERT_EQ(onlyLogged.size(), 1u);
    EXPECT_EQ(onlyLogged[0].callsign, "CBV");
    EXPECT_TRUE(GraphicalSchedule::build(entries, -1.9, {}, true).empty());
}

TEST(GraphicalSchedule, FrequencyKeysRoundToWholeHertz)
{
    // Keys are kHz times 1000 rounded to a whole hertz. The float error in 4228 + -1.9 still gives
    // 4226100, 0.0004 kHz (0.4 Hz) rounds to 0, and 1e300 saturates at INT64_MAX.
    EXPECT_EQ(GraphicalSchedule::frequencyKey(4226.1), 4226100);
    EXPECT_EQ(GraphicalSchedule::frequencyKey(4228 + -1.9), 4226100);
    EXPECT_EQ(GraphicalSchedule::frequencyKey(0.0004), 0);
    EXPECT_EQ(GraphicalSchedule::frequencyKey(1e300), INT64_MAX);
}

TEST(GraphicalSchedule, ModelAndTitle)
{
    rv::GraphicalScheduleModel model;
    // Column 0 shows 13882.5 - 1.9 = 13880.6. Column 1 gives no display data, and row() returns
    // nullptr for an index past the last row.
    model.setRows(GraphicalSchedule::build(rv::scheduleEntries("A,s,c,13882.5,0000,0010\n"), -1.9, {}, false));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "13880.6");
    EXPECT_FALSE(model.index(0, 1).data().isValid());
    EXPECT_EQ(model.row(1), nullptr);

    // The title drops the seconds: 09:05:59 UTC gives 0905.
    const QDateTime at(QDate(2024, 6, 1), QTime(9, 5, 59), QTimeZone::utc());
    EXPECT_EQ(GraphicalSchedule::windowTitle(at), "Graphical Schedule and Loggings 0905 UTC");
}

} // namespace
