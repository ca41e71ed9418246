/*
 * Checks replaceStreamingRows, which rewrites the streaming rows after the sound devices in the
 * input popup to match a count of virtual receivers. Every test builds its popup through
 * InputPopup, which adds rows with SoundInputRows and counts currentIndexChanged. Each test can
 * then assert that the chosen row survives and that no change signal is sent unless the chosen
 * receiver disappears.
 */
#include "reception/VirtualReceiverRows.h"

#include "reception/SoundInputRows.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>

using namespace rv;

namespace {
QStringList rows(const QComboBox &popup)
{
    QStringList texts;
    for (int i = 0; i < popup.count(); ++i)
        texts << popup.itemText(i);
    return texts;
}

// The input popup after listing: two devices and the plain streaming row,
// with every change event counted.
struct InputPopup {
    InputPopup()
    {
        SoundInputRows::addDeviceRow(popup, "Built-in Microphone");
        SoundInputRows::addDeviceRow(popup, "USB Audio");
        SoundInputRows::addPlainStreamingRow(popup);
        // The device is chosen before the signal is connected, so the starting choice is not
        // counted as a change.
        popup.setCurrentIndex(1);
        QObject::connect(&popup, &QComboBox::currentIndexChanged, [this] { ++changes; });
    }
    QComboBox popup;
    int changes = 0;
};
} // namespace

TEST(StreamingRows, ReplacesTheStreamingRowsAfterTheDevices)
{
    InputPopup input;
    // The plain streaming row at index 2 is replaced as well; counts of 2 and then 3 leave three
    // numbered rows, not five.
    replaceStreamingRows(input.popup, 2);
    replaceStreamingRows(input.popup, 3);
    EXPECT_EQ(rows(input.popup),
              (QStringList{"Built-in Microphone", "USB Audio", "Streaming 0", "Streaming 1", "Streaming 2"}));
    EXPECT_EQ(input.popup.currentText(), "USB Audio");
    EXPECT_EQ(input.changes, 0) << "a device input is left alone";

    replaceStreamingRows(input.popup, 0);
    EXPECT_EQ(rows(input.popup), (QStringList{"Built-in Microphone", "USB Audio"}));
}

TEST(StreamingRows, ChosenStreamKeepsOrFallsBackToTheFirstRow)
{
    InputPopup input;
    replaceStreamingRows(input.popup, 3);
    // Index 4 is Streaming 2; choosing it fires one change, which is reset so that only the calls
    // below are counted.
    input.popup.setCurrentIndex(4);
    input.changes = 0;

    replaceStreamingRows(input.popup, 4);
    EXPECT_EQ(input.popup.currentText(), "Streaming 2");
    EXPECT_EQ(input.changes, 0);

    // With two receivers Streaming 2 is gone, so the choice moves to index 0 and one change is
    // sent.
    replaceStreamingRows(input.popup, 2);
    EXPECT_EQ(input.popup.currentIndex(), 0) << "the chosen receiver has gone";
    EXPECT_EQ(input.changes, 1);
}

TEST(StreamingRows, AreKnownByTheirRoleNotTheirText)
{
    InputPopup input;
    SoundInputRows::addDeviceRow(input.popup, "Streaming Mic");
    replaceStreamingRows(input.popup, 2);
    EXPECT_EQ(rows(input.popup),
              (QStringList{"Built-in Microphone", "USB Audio", "Streaming Mic", "Streaming 0", "Streaming 1"}));
    // Row 4 is Streaming 1, so it maps to receiver 1 even though an earlier device row also begins
    // with Streaming.
    EXPECT_EQ(SoundInputRows::virtualReceiver(input.popup, 4), 1);
    replaceStreamingRows(input.popup, 0);
    EXPECT_EQ(rows(input.popup), (QStringList{"Built-in Microphone", "USB Audio", "Streaming Mic"}))
        << "a device named like a stream stays";
}

// A radio program repeats its count in every report: only a new count may
// touch the popup, however many reports arrive.
TEST(StreamingRows, AnUnchangedCountLeavesThePopupAlone)
{
    InputPopup input;
    replaceStreamingRows(input.popup, 3);
    input.popup.setCurrentIndex(3); // "Streaming 1"
    input.changes = 0;
    int rowChanges = 0;
    QObject::connect(input.popup.model(), &QAbstractItemModel::rowsInserted, [&] { ++rowChanges; });
    QObject::connect(input.popup.model(), &QAbstractItemModel::rowsRemoved, [&] { ++rowChanges; });

    // Repeating a count of 3 must insert or remove no rows and send no index change.
    for (int report = 0; report < 1000; ++report)
        replaceStreamingRows(input.popup, 3);
    EXPECT_EQ(rowChanges, 0);
    EXPECT_EQ(input.changes, 0);

    replaceStreamingRows(input.popup, 4);
    EXPECT_GT(rowChanges, 0);
    EXPECT_EQ(input.popup.currentText(), "Streaming 1");
}
