/*
 * Checks the row model of the sound input list on its own: device rows, a plain or numbered
 * streaming rows, and at most one chosen row. Most tests rebuild the streaming rows with
 * replaceStreamingRows and look at its Replaced result, the row order and where the choice lands.
 * Rows are told apart by role and place rather than by text, and a chosen row is followed as rows
 * are removed or move up.
 */
#include "reception/SoundInputRows.h"

#include <gtest/gtest.h>

using rv::SoundInputRows;
using Replaced = SoundInputRows::Replaced;

namespace {
// The input rows after listing: two devices and the plain streaming row,
// the second device chosen.
SoundInputRows listedRows()
{
    // The plain streaming row follows the devices, as listing leaves it, and row 1, USB Audio, is
    // chosen.
    SoundInputRows rows;
    rows.addDeviceRow("Built-in Microphone");
    rows.addDeviceRow("USB Audio");
    rows.addPlainStreamingRow();
    rows.choose(1);
    return rows;
}
} // namespace

TEST(StreamingRows, ReplacesTheStreamingRowsAfterTheDevices)
{
    SoundInputRows rows = listedRows();
    // From the plain row to two numbered rows, then to three: each new count rebuilds the rows
    // after the devices, and a chosen device counts as kept.
    EXPECT_EQ(rows.replaceStreamingRows(2), Replaced::ChoiceKept);
    EXPECT_EQ(rows.replaceStreamingRows(3), Replaced::ChoiceKept);
    EXPECT_EQ(rows.texts(),
              (QStringList{"Built-in Microphone", "USB Audio", "Streaming 0", "Streaming 1", "Streaming 2"}));
    EXPECT_EQ(rows.chosen(), 1) << "a device input is left alone";
    // Row 4 is Streaming 2, so its receiver number is 2.
    EXPECT_EQ(rows.virtualReceiver(4), 2);

    // A count of zero removes every streaming row, plain or numbered.
    EXPECT_EQ(rows.replaceStreamingRows(0), Replaced::ChoiceKept);
    EXPECT_EQ(rows.texts(), (QStringList{"Built-in Microphone", "USB Audio"}));
}

TEST(StreamingRows, ChosenStreamKeepsItsRowOrIsGone)
{
    SoundInputRows rows = listedRows();
    rows.replaceStreamingRows(3);
    rows.choose(4);

    // Growing from three rows to four keeps Streaming 2 chosen in its row; shrinking to two drops
    // receiver 2 and leaves no row chosen.
    EXPECT_EQ(rows.replaceStreamingRows(4), Replaced::ChoiceKept);
    EXPECT_EQ(rows.text(rows.chosen()), "Streaming 2");

    EXPECT_EQ(rows.replaceStreamingRows(2), Replaced::ChoiceGone) << "the chosen receiver has gone";
    EXPECT_EQ(rows.chosen(), -1);

    SoundInputRows plain = listedRows();
    plain.choose(2); // "Streaming"
    EXPECT_EQ(plain.replaceStreamingRows(1), Replaced::ChoiceGone) << "the plain row is no numbered row";
    SoundInputRows unchosen;
    unchosen.addPlainStreamingRow();
    // When no row is chosen there is nothing to lose, so the result is ChoiceKept.
    EXPECT_EQ(unchosen.replaceStreamingRows(1), Replaced::ChoiceKept);
    EXPECT_EQ(unchosen.chosen(), -1) << "no choice stays no choice";
}

// A device keeps its row by place, not by text: of two devices of one name
// the one chosen stays chosen, and a device after the streaming rows moves up.
TEST(StreamingRows, AChosenDeviceKeepsItsRow)
{
    SoundInputRows rows;
    rows.addDeviceRow("Line In");
    rows.addPlainStreamingRow();
    rows.addDeviceRow("Line In");
    // Row 2 is the Line In after the plain row; once that row goes, this device moves up to row 1
    // while the first Line In stays at row 0.
    rows.choose(2);
    EXPECT_EQ(rows.replaceStreamingRows(2), Replaced::ChoiceKept);
    EXPECT_EQ(rows.texts(), (QStringList{"Line In", "Line In", "Streaming 0", "Streaming 1"}));
    EXPECT_EQ(rows.chosen(), 1);
    EXPECT_EQ(rows.role(rows.chosen()), SoundInputRows::Role::Device);
}

TEST(StreamingRows, AreKnownByTheirRoleNotTheirText)
{
    SoundInputRows rows = listedRows();
    rows.addDeviceRow("Streaming Mic");
    rows.addDeviceRow("Streaming 1");
    rows.choose(4); // the device "Streaming 1"
    // The two numbered rows go after all four devices; the device named Streaming 1 keeps row 3
    // and has no receiver number, while the numbered Streaming 1 at row 5 is receiver 1.
    rows.replaceStreamingRows(2);
    EXPECT_EQ(rows.texts(),
              (QStringList{"Built-in Microphone", "USB Audio", "Streaming Mic", "Streaming 1", "Streaming 0",
                           "Streaming 1"}));
    EXPECT_EQ(rows.chosen(), 3) << "the device stays chosen, not the stream of its name";
    EXPECT_EQ(rows.virtualReceiver(3), -1);
    EXPECT_EQ(rows.virtualReceiver(5), 1);
    rows.replaceStreamingRows(0);
    EXPECT_EQ(rows.texts(), (QStringList{"Built-in Microphone", "USB Audio", "Streaming Mic", "Streaming 1"}))
        << "devices named like a stream stay";
}

// A radio program repeats its count in every report: only a new count may
// touch the rows.
TEST(StreamingRows, AnUnchangedCountLeavesTheRowsAlone)
{
    SoundInputRows rows = listedRows();
    rows.replaceStreamingRows(3);
    rows.choose(3); // "Streaming 1"
    // A copy taken before the repeated reports is compared whole afterwards, so any change to the
    // rows or the choice would show.
    const SoundInputRows before = rows;
    for (int report = 0; report < 3; ++report)
        EXPECT_EQ(rows.replaceStreamingRows(3), Replaced::Nothing);
    EXPECT_EQ(rows, before);

    // A new count of four is applied, and Streaming 1 stays chosen.
    EXPECT_EQ(rows.replaceStreamingRows(4), Replaced::ChoiceKept);
    EXPECT_EQ(rows.text(rows.chosen()), "Streaming 1");
}

TEST(InputRows, ChoosingOutsideTheRowsChoosesNone)
{
    SoundInputRows rows = listedRows();
    // Row 3 is one past the last of the three rows, so -1, 3 and 100 all lie outside.
    for (const int row : {-1, 3, 100}) {
        rows.choose(row);
        EXPECT_EQ(rows.chosen(), -1) << row;
        EXPECT_EQ(rows.text(row), "");
        EXPECT_EQ(rows.role(row), SoundInputRows::Role::None);
    }
}
