/*
 * Checks how schedule text becomes entries. ScheduleEntry::fromLine turns one comma-separated line
 * into an entry or nothing, and scheduleEntries applies it to whole text, keeping file order and
 * dropping lines that give none. ScheduleSource reads its file once and keeps that text, or its
 * absence, for the rest of the run. shippedPath maps the program's folder to the data folder
 * beside it.
 */
#include "schedule/broadcast/ScheduleData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using rv::ScheduleEntry;
using rv::ScheduleSource;

namespace {

TEST(ScheduleData, LinesAndTheEntriesTheyGive)
{
    // One input line, whether it should give an entry, and the fields expected from it; the
    // numeric fields hold what the parser reads.
    struct Case {
        QString line;
        bool entry;
        QString callsign, station, endText;
        double carrier;
        int64_t start, end;
    };
    // A line gives an entry only with exactly six fields. Fields are kept untrimmed, and a carrier
    // that is not a number reads 0. Times keep the number their leading digits form: "0230" gives
    // 230, not minutes; "09:30" gives 9, and "x" gives 0. Forty nines saturate to INT64_MAX, and
    // the negative form to INT64_MIN.
    const std::vector<Case> cases = {
        {"NMF,Boston,USA,4235,0230,0249", true, "NMF", "Boston", "0249", 4235, 230, 249},
        {"NMF,Boston,USA,4235,0230,0249\r", true, "NMF", "Boston", "0249\r", 4235, 230, 249}, // CR stays
        {"DDK6,,Germany,13882.5,0000,2400", true, "DDK6", "", "2400", 13882.5, 0, 2400},
        {" X , Y ,Z, 7880 ,09:30,x", true, " X ", " Y ", "x", 7880, 9, 0}, // untrimmed; 09:30 reads 9
        {"A,B,C,many,words,here", true, "A", "B", "here", 0, 0, 0},
        {"A,B,C,1," + QString(40, '9') + ",-" + QString(40, '9'), true, "A", "B", "-" + QString(40, '9'), 1, INT64_MAX,
         INT64_MIN},
        {"A,B,C,1,2,3,4", false, {}, {}, {}, 0, 0, 0}, // six commas: no entry, not cut down
        {"A,B,C,1,2", false, {}, {}, {}, 0, 0, 0},
        {"", false, {}, {}, {}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto e = ScheduleEntry::fromLine(c.line);
        // ASSERT ends the test on a mismatch, so the checks below never read an empty optional;
        // the line is printed to name the failing case.
        ASSERT_EQ(e.has_value(), c.entry) << c.line.toStdString();
        if (!e)
            continue;
        EXPECT_EQ(e->callsign, c.callsign);
        EXPECT_EQ(e->station, c.station);
        EXPECT_EQ(e->endText, c.endText);
        EXPECT_EQ(e->carrierKHz, c.carrier);
        EXPECT_EQ(e->start, c.start);
        EXPECT_EQ(e->end, c.end);
    }
}

TEST(ScheduleData, TextIsCutIntoEntriesInFileOrder)
{
    // A valid line, a line without commas and an empty line: only the two valid lines come back, B
    // before A, so entries are not sorted.
    const auto entries = rv::scheduleEntries("B,s,c,1,0100,0200\nbroken line\n\nA,s,c,2,0000,0030\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].callsign, "B");
    EXPECT_EQ(entries[1].callsign, "A");
}

TEST(ScheduleData, SourceReadsItsFileOnceForTheRun)
{
    // QTemporaryDir deletes the folder and its files when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("sked.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("A,B,C,1,0000,0100\n");
    file.close();

    ScheduleSource source(path);
    EXPECT_EQ(source.text(), "A,B,C,1,0000,0100\n");
    EXPECT_TRUE(source.found());
    // Deleting the file after the first read shows the text is held in memory.
    QFile::remove(path);
    EXPECT_EQ(source.text(), "A,B,C,1,0000,0100\n"); // kept, not read again

    ScheduleSource missing(dir.filePath("none.txt"));
    EXPECT_TRUE(missing.text().isEmpty());
    EXPECT_FALSE(missing.found());
    QFile later(dir.filePath("none.txt")); // a file that appears later changes nothing this run
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.write("A,B,C,1,0000,0100\n");
    later.close();
    EXPECT_TRUE(missing.text().isEmpty());
}

TEST(ScheduleData, ShippedFileLiesInTheDataFolderBesideTheProgram)
{
    // The path climbs out of the bin folder and into share/rivadur.
    EXPECT_EQ(ScheduleSource::shippedPath("/opt/rivadur/bin"), "/opt/rivadur/share/rivadur/sked.txt");
}

} // namespace
