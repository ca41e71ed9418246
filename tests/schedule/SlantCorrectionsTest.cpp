/*
 * Tests the slant column. SlantCorrections copies an edit to rows with the same call sign and
 * frequency text, turns rows into tab-separated stored entries, and fills rows back from such
 * entries. BroadcastListModel uses these so that an edit in kSlantColumn is stored at once through
 * storedSkewsChanged and survives rebuilds. Its entries key on the frequency as shown after the
 * model's frequency offset.
 */
#include "schedule/broadcast/SlantCorrections.h"
#include "schedule/broadcast/BroadcastListModel.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::BroadcastListModel;
using rv::BroadcastRow;
namespace SlantCorrections = rv::SlantCorrections;

namespace {

// A fixed UTC moment keeps each rebuild deterministic.
const QDateTime kNoon(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());

BroadcastRow row(const QString &call, const QString &freq, const QString &slant = {})
{
    return {call, freq, "0000", "0010", "Station", "Country", false, slant};
}

QStringList slants(const std::vector<BroadcastRow> &rows)
{
    QStringList cells;
    for (const BroadcastRow &r : rows)
        cells << r.slant;
    return cells;
}

TEST(SlantCorrections, AnEditSpreadsToTheSameCallSignAndFrequencyOnly)
{
    std::vector<BroadcastRow> rows = {row("C", "4226.1"), row("C", "8675.1", "0.99"), row("D", "4226.1", "1.01"),
                                      row("C", "4226.1")};
    // spread returns the indexes of the rows it changed. Editing row 3 (C/4226.1) also sets row 0,
    // and leaves C/8675.1 and D/4226.1 alone.
    EXPECT_EQ(SlantCorrections::spread(rows, 3, "1.0002"), (std::vector<int>{0, 3}));
    EXPECT_EQ(slants(rows), QStringList({"1.0002", "0.99", "1.01", "1.0002"}));
    // Each entry is "call\tfreq\tslant", one per call-sign and frequency pair in row order; the
    // duplicate row 3 gives no second entry.
    EXPECT_EQ(SlantCorrections::entriesFromRows(rows),
              QStringList({"C\t4226.1\t1.0002", "C\t8675.1\t0.99", "D\t4226.1\t1.01"}));

    // An empty slant text clears every matching row, and those rows then give no entry.
    SlantCorrections::spread(rows, 0, ""); // emptying removes the correction
    EXPECT_EQ(SlantCorrections::entriesFromRows(rows), QStringList({"C\t8675.1\t0.99", "D\t4226.1\t1.01"}));
    // Index 4 is past the end of four rows: nothing changes and no index comes back.
    EXPECT_TRUE(SlantCorrections::spread(rows, 4, "1").empty());
}

TEST(SlantCorrections, StoredEntriesFillMatchingRows)
{
    struct Case {
        QStringList stored;
        QStringList shown; // Slant cells of rows C/4226.1, C/8675.1, D/4226.1
    };
    // Frequencies match as numbers, so "4226.10" fills the 4226.1 row, and a later entry for the
    // same pair wins. Entries need exactly three tab-separated fields: spaces, a fourth field or a
    // missing slant are ignored. The slant text itself is not checked.
    const std::vector<Case> cases = {
        {{"C\t4226.10\t1.0002"}, {"1.0002", "", ""}},            // another text form of the same number
        {{"C\t4226.1\t1.1", "C\t4226.1\t1.2"}, {"1.2", "", ""}}, // the last one wins
        {{"C 4226.1 1.1", "C\t4226.1\t1.1\textra", "D\t4226.1"}, {"", "", ""}},
        {{}, {"", "", ""}},
        {{"D\t4226.1\tany text"}, {"", "", "any text"}},
    };
    for (const Case &c : cases) {
        std::vector<BroadcastRow> rows = {row("C", "4226.1"), row("C", "8675.1"), row("D", "4226.1")};
        SlantCorrections::applyEntries(rows, c.stored);
        EXPECT_EQ(slants(rows), c.shown) << c.stored.join('|').toStdString();
    }
    // Rows no entry matches keep what they hold.
    std::vector<BroadcastRow> rows = {row("C", "4226.1", "0.98")};
    SlantCorrections::applyEntries(rows, {"D\t1.0\t1.1"});
    EXPECT_EQ(rows[0].slant, "0.98");
}

class SlantColumnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The offset shifts the scheduled 4228 to a shown 4226.1, the text that stored entries key
        // on.
        model.setFrequencyOffset(-1.9);
        // Both C lines share call sign and frequency, so one edit covers both rows; D differs.
        model.setEntries(rv::scheduleEntries("C,s,c,4228,0100,0110\nC,s,c,4228,1400,1410\nD,s,c,4228,0200,0210\n"));
        // Each emitted list is joined with '|' so one recorded string stands for one emission.
        QObject::connect(&model, &BroadcastListModel::storedSkewsChanged,
                         [this](const QStringList &skews) { stored << skews.join('|'); });
        model.rebuild(kNoon);
    }

    QStringList column() const
    {
        QStringList cells;
        for (int r = 0; r < model.rowCount(); ++r)
            cells << model.index(r, rv::kSlantColumn).data().toString();
        return cells;
    }

    BroadcastListModel model;
    QStringList stored;
};

TEST_F(SlantColumnTest, AnEditIsStoredAtOnceAndSurvivesRebuilds)
{
    // Editing row 0 spreads to row 1 and emits the stored list right away.
    ASSERT_TRUE(model.setData(model.index(0, rv::kSlantColumn), "1.0002"));
    EXPECT_EQ(column(), QStringList({"1.0002", "1.0002", ""}));
    EXPECT_EQ(stored, QStringList({"C\t4226.1\t1.0002"}));

    model.rebuild(kNoon.addSecs(60));
    EXPECT_EQ(column(), QStringList({"1.0002", "1.0002", ""}));

    // Under another offset the entry matches nothing; going back shows it again.
    model.setFrequencyOffset(0);
    model.rebuild(kNoon);
    // With offset 0 the rows show 4228, which the stored key C/4226.1 no longer matches.
    EXPECT_EQ(column(), QStringList({"", "", ""}));
    model.setFrequencyOffset(-1.9);
    model.rebuild(kNoon);
    EXPECT_EQ(column(), QStringList({"1.0002", "1.0002", ""}));
    // The stored list is unchanged across both offset changes, since an unmatched entry is not
    // dropped by a rebuild.
    EXPECT_EQ(model.storedSkews(), QStringList({"C\t4226.1\t1.0002"}));
}

TEST_F(SlantColumnTest, ClosingWithoutScheduleDataKeepsTheStoredSkews)
{
    BroadcastListModel empty;
    empty.setStoredSkews({"C\t4226.1\t1.0002", "D\t4226.1\t0.99"});
    empty.rebuild(kNoon); // no schedule data: no rows
    // Without rows, nothing is stored and false comes back, so the stored list is kept rather than
    // emptied.
    EXPECT_FALSE(empty.storeSkewsFromRows());
    EXPECT_EQ(empty.storedSkews(), QStringList({"C\t4226.1\t1.0002", "D\t4226.1\t0.99"}));

    // With rows, closing keeps the entries of current rows only.
    model.setStoredSkews({"C\t4226.1\t1.0002", "Gone\t1.0\t1.1"});
    model.rebuild(kNoon);
    // With rows, the entry that matches no current row is dropped, and the remaining one is
    // emitted.
    EXPECT_TRUE(model.storeSkewsFromRows());
    EXPECT_EQ(stored.last(), "C\t4226.1\t1.0002");
}

} // namespace
