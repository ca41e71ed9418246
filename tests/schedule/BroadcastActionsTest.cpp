/*
 * Tests the broadcast action helpers against one fixed row. They check which context-menu items
 * are offered, what logging a transmission writes through a logbook that only records calls, and
 * which programmable entry a row becomes.
 */
#include "schedule/broadcast/BroadcastActions.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace BroadcastActions = rv::BroadcastActions;
using rv::BroadcastRow;

namespace {

// Fields follow the list's column order, so 8038.1 is the frequency as displayed and 1.0002 is the
// slant.
const BroadcastRow kRow{"GYA", "8038.1", "0930", "0949", "Northwood", "United Kingdom", false, "1.0002"};

// Keeps what the logbook is asked to add.
struct RecordingLogbook {
    QStringList added;
    void addLogEntry(const QString &callsign, const QString &station, const QString &country, const QString &timestamp,
                     const QString &timestampEnd, double freq, const QString &notes)
    {
        // Each call becomes one string of its seven arguments joined by '|', so empty notes leave
        // a trailing '|'.
        added << QStringList{callsign, station, country, timestamp, timestampEnd, QString::number(freq), notes}.join(
            '|');
    }
};

TEST(BroadcastActions, MenuOffersAddingOnlyWhileAProgrammableScheduleIsOpen)
{
    const auto closed = BroadcastActions::menuItems(false);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].text, "Log transmission");
    EXPECT_EQ(closed[0].item, BroadcastActions::Item::LogTransmission);

    const auto open = BroadcastActions::menuItems(true);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1].text, "Add to programmable schedule window");
    EXPECT_EQ(open[1].item, BroadcastActions::Item::AddToProgrammableSchedule);
}

TEST(BroadcastActions, LogTransmissionWritesTheBroadcastAsReceivedNowInUtc)
{
    RecordingLogbook logbook;
    // 01:15:07 at UTC+5 is 20:15:07 UTC on the previous day, and both the start and the end
    // timestamp receive that instant.
    const QDateTime localMorning(QDate(2024, 1, 1), QTime(1, 15, 7), QTimeZone(5 * 3600));
    BroadcastActions::logTransmission(logbook, kRow, localMorning);
    EXPECT_EQ(logbook.added,
              QStringList({"GYA|Northwood|United Kingdom|2023-12-31 20:15:07|2023-12-31 20:15:07|"
                           "8038.1|"}));
}

TEST(BroadcastActions, ProgrammableEntryCarriesDisplayedFrequencyStartAndSlant)
{
    const rv::ProgrammableEntry entry = BroadcastActions::programmableEntry(kRow);
    EXPECT_EQ(entry, (rv::ProgrammableEntry{"GYA", "8038.1", "0930", "Northwood", "United Kingdom", "1.0002"}));
    // An empty slant is carried over as empty, not replaced by any default.
    BroadcastRow plain = kRow;
    plain.slant.clear();
    EXPECT_EQ(BroadcastActions::programmableEntry(plain).slant, "");
}

} // namespace
