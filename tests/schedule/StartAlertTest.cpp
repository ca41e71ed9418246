/*
 * Tests StartAlert. On each tick it takes the selected broadcast, the current time and a lead in
 * seconds, and watches for the moment lead seconds before the broadcast's UTC start. It returns a
 * countdown status while waiting, and one notification when the clock crosses that moment. The
 * cases cover midnight wrap, negative leads, skipped, repeated and jumping ticks, and a change of
 * selection or lead, which starts a new watch instead of counting as a crossing.
 */
#include "schedule/broadcast/StartAlert.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::AlertNotification;
using rv::BroadcastRow;
using rv::StartAlert;

namespace {

// A UTC time on a June day; day 2 lets a sequence cross midnight.
QDateTime utc(const QString &hhmmss, int day = 1)
{
    return QDateTime(QDate(2024, 6, day), QTime::fromString(hhmmss, "HH:mm:ss"), QTimeZone::utc());
}

BroadcastRow broadcast(const QString &start, const QString &call = "NMF")
{
    // Only the start and call sign vary; the end field is fixed.
    return {call, "4233.1", start, "0000", "Boston", "USA", false, ""};
}

class StartAlertTest : public ::testing::Test {
protected:
    // Ticks at each of `times` and answers the times at which a notification went out.
    QStringList notifiedAt(const BroadcastRow &selected, const QList<QDateTime> &times, int64_t lead = 60)
    {
        QStringList sent;
        for (const QDateTime &t : times) {
            // One alert serves every tick, so what it remembers of earlier ticks shapes the
            // result.
            if (alert.tick(&selected, t, lead).notification)
                sent << t.toString("HH:mm:ss");
        }
        return sent;
    }

    static QList<QDateTime> everySecond(const QDateTime &from, const QDateTime &to)
    {
        QList<QDateTime> times;
        for (QDateTime t = from; t <= to; t = t.addSecs(1))
            times << t;
        return times;
    }

    StartAlert alert;
};

TEST_F(StartAlertTest, CountsDownAndAnnouncesWithTheBroadcastsTexts)
{
    const BroadcastRow selected = broadcast("1200");
    // Start 1200 and lead 60 put the alert moment at 11:59:00, 30 seconds after 11:58:30.
    EXPECT_EQ(alert.tick(&selected, utc("11:58:30"), 60).status, "30 seconds until alert");
    const rv::AlertTick at = alert.tick(&selected, utc("11:59:00"), 60);
    ASSERT_TRUE(at.notification);
    EXPECT_EQ(*at.notification,
              (AlertNotification{"NMF Fax Transmission", "4233.1 kHz", "Boston USA Starts at 1200 UTC"}));
    // The status is empty once the moment is reached, and when nothing is selected.
    EXPECT_EQ(at.status, "");
    EXPECT_EQ(alert.tick(&selected, utc("11:59:01"), 60).status, "");
    EXPECT_EQ(alert.tick(nullptr, utc("11:59:02"), 60).status, "");

    // 07:58 at UTC-4 is 11:58 UTC, 60 seconds before the moment, so local offsets are converted.
    const QDateTime westOfUtc(QDate(2024, 6, 1), QTime(7, 58, 0), QTimeZone(-4 * 3600));
    EXPECT_EQ(alert.tick(&selected, westOfUtc, 60).status, "60 seconds until alert");
}

TEST_F(StartAlertTest, EachCrossingAnnouncesOnceEvenWhenTicksSkipOrRepeat)
{
    const BroadcastRow selected = broadcast("1200");
    // The ticks skip from 11:58:59 to 11:59:02 over the moment: the first tick past it announces,
    // and 11:59:03 does not repeat it.
    EXPECT_EQ(notifiedAt(selected, {utc("11:58:58"), utc("11:58:59"), utc("11:59:02"), utc("11:59:03")}),
              QStringList{"11:59:02"});

    StartAlert again;
    // A fresh alert's first tick, before the moment, announces nothing.
    EXPECT_FALSE(again.tick(&selected, utc("11:58:59"), 60).notification);
    EXPECT_TRUE(again.tick(&selected, utc("11:59:00"), 60).notification);
    EXPECT_FALSE(again.tick(&selected, utc("11:59:00"), 60).notification); // a second tick in that second

    // The next day brings the next crossing.
    EXPECT_EQ(notifiedAt(selected, everySecond(utc("11:58:00", 2), utc("11:59:30", 2))), QStringList{"11:59:00"});
}

TEST_F(StartAlertTest, AlertMomentsAcrossTheDay)
{
    struct Case {
        QString start;
        int64_t lead;
        QDateTime from, to;
        QStringList sent;
    };
    // Start 0000 with lead 60 alerts at 23:59:00 the day before. Start 2359 with lead -90 alerts
    // at 00:00:30 the next day. Start 1100 at noon is on the air, so no moment falls in the range.
    // A start that is not a number reads as 0000.
    const std::vector<Case> cases = {
        {"0030", 60, utc("23:50:00"), utc("00:30:00", 2), {"00:29:00"}},
        {"0000", 60, utc("23:57:00"), utc("00:02:00", 2), {"23:59:00"}}, // its moment lies in the day before
        {"0000", 0, utc("23:59:50"), utc("00:00:10", 2), {"00:00:00"}},
        {"2359", -90, utc("23:59:50"), utc("00:01:00", 2), {"00:00:30"}},
        {"1200", 0, utc("11:59:50"), utc("12:00:10"), {"12:00:00"}},
        {"1200", -30, utc("11:59:50"), utc("12:00:40"), {"12:00:30"}},
        {"1100", 60, utc("11:59:50"), utc("12:00:10"), {}},               // already on the air
        {"words", 60, utc("23:58:00"), utc("00:01:00", 2), {"23:59:00"}}, // read as 0000
    };
    for (const Case &c : cases) {
        StartAlert fresh;
        QStringList sent;
        const BroadcastRow selected = broadcast(c.start);
        for (const QDateTime &t : everySecond(c.from, c.to)) {
            if (fresh.tick(&selected, t, c.lead).notification)
                sent << t.toString("HH:mm:ss");
        }
        EXPECT_EQ(sent, c.sent) << c.start.toStdString() << " lead " << c.lead;
    }
    // "0030" with lead 60 from midnight: 30 * 60 - 60 = 1740 seconds.
    EXPECT_EQ(StartAlert::secondsUntilAlert("0030", utc("00:00:00"), 60), 1740);
    // From 23:50 the result is negative, the moment earlier that day, not wrapped to the next day.
    EXPECT_EQ(StartAlert::secondsUntilAlert("0030", utc("23:50:00"), 60), 30 * 60 - 60 - (23 * 3600 + 50 * 60));
    // A huge start and an INT64_MIN lead saturate to INT64_MAX instead of overflowing.
    EXPECT_EQ(StartAlert::secondsUntilAlert(QString(30, '9'), utc("00:00:00"), INT64_MIN), INT64_MAX);
}

TEST_F(StartAlertTest, AClockThatJumpsPastTheStartGivesNoLateAlert)
{
    struct Case {
        const char *what;
        QString start;
        int64_t lead;
        QList<QDateTime> ticks;
        QStringList sent;
    };
    // A crossing tick still announces when it lands before the start, or with no lead two seconds
    // past it; one landing 30 or 40 seconds past the start does not. Jumping a whole day past one
    // moment gives nothing until the next day's moment is crossed.
    const std::vector<Case> cases = {
        {"late, before the start", "1200", 60, {utc("11:58:00"), utc("11:59:50")}, {"11:59:50"}},
        {"late, after the start", "1200", 60, {utc("11:58:00"), utc("12:00:30")}, {}},
        {"no lead, a busy tick", "1200", 0, {utc("11:59:59"), utc("12:00:02")}, {"12:00:02"}},
        {"no lead, a jump", "1200", 0, {utc("11:59:59"), utc("12:00:30")}, {}},
        {"over midnight", "0000", 0, {utc("23:59:30"), utc("00:00:40", 2)}, {}},
        {"a whole day", "1200", 60, {utc("11:58:00"), utc("11:58:30", 2), utc("11:59:00", 2)}, {"11:59:00"}},
    };
    for (const Case &c : cases) {
        StartAlert fresh;
        QStringList sent;
        const BroadcastRow selected = broadcast(c.start);
        for (const QDateTime &t : c.ticks) {
            if (fresh.tick(&selected, t, c.lead).notification)
                sent << t.toString("HH:mm:ss");
        }
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

TEST_F(StartAlertTest, ChangingTheSelectionIsNoCrossing)
{
    const BroadcastRow upcoming = broadcast("1200", "A");
    const BroadcastRow onTheAir = broadcast("1100", "B");
    EXPECT_EQ(alert.tick(&upcoming, utc("11:58:50"), 60).status, "10 seconds until alert");
    // Switching to a broadcast whose moment has passed is a new watch, not a crossing, so nothing
    // goes out.
    EXPECT_FALSE(alert.tick(&onTheAir, utc("11:58:51"), 60).notification);
    // A change of lead starts a new watch too.
    EXPECT_EQ(alert.tick(&upcoming, utc("11:58:52"), 60).status, "8 seconds until alert");
    // A lead of 3600 moves the moment to 11:00, already past; the new lead starts a new watch with
    // no alert.
    EXPECT_FALSE(alert.tick(&upcoming, utc("11:58:53"), 3600).notification);
}

} // namespace
