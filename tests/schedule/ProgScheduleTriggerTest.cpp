#include "schedule/views/ProgScheduleTrigger.h"

#include "ScheduleFakes.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::ProgrammableEntry;
using rv::ProgScheduleTrigger;

namespace {

QDateTime utc(int day, const QString &hhmmss)
{
    return QDateTime(QDate(2024, 3, day), QTime::fromString(hhmmss, "HH:mm:ss"), QTimeZone::utc());
}

ProgrammableEntry entry(const QString &time, const QString &call = "C", const QString &slant = {})
{
    return {call, "8080", time, "Station", "Country", slant};
}

// A trigger ticking once a second on a clock the test runs.
class TriggerTest : public ::testing::Test {
protected:
    // Ticks every `stepSeconds` from `from` to `to` (both included) and
    // answers "HH:mm:ss call" for every firing.
    QStringList run(const QDateTime &from, const QDateTime &to, int stepSeconds = 1)
    {
        QStringList fired;
        for (QDateTime t = from; t <= to; t = t.addSecs(stepSeconds)) {
            if (const auto index = trigger.tick(entries, rv::ProgScheduleDueIndex(entries, lead), t, settings))
                fired << t.toString(from.date() == to.date() ? "HH:mm:ss " : "d HH:mm:ss ") + entries[*index].call;
        }
        return fired;
    }

    RecordingTuningTarget target;
    FakeProcessRunner runner;
    rv::TuningSequence tuning{target, runner};
    ProgScheduleTrigger trigger{tuning};
    std::vector<ProgrammableEntry> entries;
    rv::TuningSettings settings{true, "tune", std::chrono::seconds(5)};
    int64_t lead = 0;
};

TEST_F(TriggerTest, FiresOnceAtTheFirstTickOfItsDueSpan)
{
    entries = {entry("935")};
    EXPECT_EQ(run(utc(1, "09:34:00"), utc(1, "09:40:00")), QStringList{"09:35:00 C"});

    ProgScheduleTrigger late{tuning};
    const rv::ProgScheduleDueIndex noLead(entries, 0);
    EXPECT_FALSE(late.tick(entries, noLead, utc(1, "09:35:06"), settings)); // past its span: missed
    EXPECT_TRUE(late.tick(entries, noLead, utc(2, "09:35:05"), settings));  // last second of the span
}

TEST_F(TriggerTest, EarlyStartLeadFiresEachEntryOnceADay)
{
    lead = 30;
    entries = {entry("935", "A"), entry("1000", "B")};
    EXPECT_EQ(run(utc(1, "09:00:00"), utc(1, "10:05:00")), QStringList({"09:34:30 A", "09:59:30 B"}));
    EXPECT_EQ(run(utc(2, "09:00:00"), utc(2, "10:05:00")), QStringList({"09:34:30 A", "09:59:30 B"}));
}

TEST_F(TriggerTest, ANewUtcDateStartsAFreshDay)
{
    // An entry at midnight fires every day, also when no later entry fires in between.
    entries = {entry("", "Midnight")};
    EXPECT_EQ(run(utc(1, "00:00:00"), utc(3, "00:00:10")),
              QStringList({"1 00:00:00 Midnight", "2 00:00:00 Midnight", "3 00:00:00 Midnight"}));
}

TEST_F(TriggerTest, AClockSteppedBackAcrossMidnightFiresNothingTwice)
{
    entries = {entry("2359", "Late"), entry("1", "Early")};
    EXPECT_EQ(run(utc(1, "23:58:00"), utc(2, "00:03:00")), QStringList({"1 23:59:00 Late", "2 00:01:00 Early"}));
    // A time correction sets the clock back five minutes, across midnight.
    EXPECT_TRUE(run(utc(1, "23:58:00"), utc(2, "00:03:00")).isEmpty());
    EXPECT_EQ(run(utc(2, "23:58:00"), utc(3, "00:03:00")), QStringList({"2 23:59:00 Late", "3 00:01:00 Early"}));
    // A clock set back by days was set anew: its day starts afresh.
    EXPECT_EQ(run(utc(1, "23:58:00"), utc(1, "23:59:30")), QStringList{"23:59:00 Late"});
}

TEST_F(TriggerTest, WithinADayTimesOnlyGoForward)
{
    entries = {entry("935", "First"), entry("935", "Second")};
    EXPECT_EQ(run(utc(1, "09:35:00"), utc(1, "09:35:10")), QStringList{"09:35:00 Second"});

    entries.push_back(entry("930", "Earlier"));
    entries.push_back(entry("940", "Later"));
    EXPECT_EQ(run(utc(1, "09:29:00"), utc(1, "09:41:00")), QStringList{"09:40:00 Later"});
    EXPECT_EQ(trigger.lastFiredTime(), 940);
}

TEST_F(TriggerTest, FiresOnlyWhileAutomaticFrequencySettingIsOn)
{
    entries = {entry("935")};
    settings.autoSetFrequency = false;
    EXPECT_TRUE(run(utc(1, "09:35:00"), utc(1, "09:35:05")).isEmpty());
    settings.autoSetFrequency = true;
    EXPECT_TRUE(run(utc(1, "09:35:06"), utc(1, "09:37:00")).isEmpty());
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_TRUE(runner.starts.empty());
}

TEST_F(TriggerTest, TimeFieldsAndTheirDueSeconds)
{
    struct Case {
        QString time;
        int64_t lead;
        int64_t dueSecond;
    };
    const std::vector<Case> cases = {
        {"935", 0, 9 * 3600 + 35 * 60},
        {"9:35", 0, 9 * 60},
        {"975", 0, 10 * 3600 + 15 * 60},
        {"935.9", 0, 9 * 3600 + 35 * 60},
        {"word", 0, 0},
        {"0000", 10, -10},
        {"2400", 0, 24 * 3600},
        {"935", -60, 9 * 3600 + 36 * 60},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rv::ProgScheduleDueIndex::dueSecond(entry(c.time), c.lead), c.dueSecond) << c.time.toStdString();

    // Times that lie beyond the day, or beyond any number, never fire.
    entries = {entry("2400"), entry(QString(30, '9')), entry("-" + QString(30, '9'))};
    EXPECT_TRUE(run(utc(1, "00:00:00"), utc(2, "00:00:30"), 5).isEmpty());
    entries = {entry("0000")};
    lead = 10;
    EXPECT_TRUE(run(utc(1, "23:59:00"), utc(2, "00:00:30")).isEmpty());
    EXPECT_EQ(rv::ProgScheduleDueIndex::dueSecond(entry(QString(30, '9')), INT64_MIN), INT64_MAX);
}

TEST_F(TriggerTest, FiringSetsTheSlantBeforeTuningAndIgnoresTheCommandOutcome)
{
    entries = {{"NMG", "4317.9", "1200", "New Orleans", "USA", "0.5"}};
    ASSERT_EQ(run(utc(1, "12:00:00"), utc(1, "12:00:00")).size(), 1);
    EXPECT_EQ(target.calls,
              QStringList({"frequency 4317.9", "record NMG/New Orleans/USA/4317.9", "slant 2", "tune 4317.9"}));
    ASSERT_EQ(runner.starts.size(), 1u);
    EXPECT_EQ(runner.starts[0].command.arguments.last(), "4317.9");
    runner.starts[0].started->finish({rv::ProcessOutcome::Status::Finished, 2, "failed", {}});
    EXPECT_EQ(trigger.lastFiredTime(), 1200);
}

// The index answers as a look at every entry would: of the entries whose
// six-second span holds the second and whose time is later than the one
// fired last, the last in the list.
TEST(ProgScheduleDueIndex, AnswersAsALookAtEveryEntry)
{
    std::vector<ProgrammableEntry> entries;
    for (int i = 0; i < 3000; ++i) // many share a time; some times are no times of day
        entries.push_back(entry(QString::number((i * 37) % 2500)));
    entries.push_back(entry("word"));
    for (const int64_t lead : {int64_t(0), int64_t(30), int64_t(-60)}) {
        const rv::ProgScheduleDueIndex index(entries, lead);
        std::vector<int64_t> dues, times;
        for (const ProgrammableEntry &e : entries) {
            dues.push_back(rv::ProgScheduleDueIndex::dueSecond(e, lead));
            times.push_back(rv::ProgScheduleDueIndex::timeOf(e));
        }
        for (int64_t second = 0; second < 86400; second += 7) {
            for (const int64_t afterTime : {int64_t(-1), int64_t(1200)}) {
                std::optional<int> expected;
                for (int i = 0; i < int(entries.size()); ++i) {
                    if (dues[size_t(i)] <= second && second <= dues[size_t(i)] + 5 && afterTime < times[size_t(i)])
                        expected = i;
                }
                ASSERT_EQ(index.dueAt(second, afterTime), expected) << second << " " << lead;
            }
        }
    }
}

TEST(TriggerTitle, ShowsTheUtcHourAndMinute)
{
    EXPECT_EQ(ProgScheduleTrigger::windowTitle(utc(1, "09:05:30")), "Programmable Schedule 0905 UTC");
    const QDateTime eastOfUtc(QDate(2024, 3, 1), QTime(1, 5, 0), QTimeZone(5 * 3600 + 1800));
    EXPECT_EQ(ProgScheduleTrigger::windowTitle(eastOfUtc), "Programmable Schedule 1935 UTC");
}

} // namespace
