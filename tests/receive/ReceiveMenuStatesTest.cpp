/*
 * Tests how ReceiveMenuStates::from turns receive settings and a set of window activity flags into
 * two lists of named menu items, one of check marks and one of enabled states, each looked up here
 * by item name.
 */
#include "receive/ReceiveMenuStates.h"

#include "base/settings/ReceiveSettings.h"

#include <gtest/gtest.h>

using rv::ReceiveMenuStates;

namespace {

// Returns the first matching entry's on flag. A missing item records a non-fatal failure and reads
// as off, so the test goes on to its other checks.
bool stateOf(const std::vector<ReceiveMenuStates::ItemState> &states, const char *item)
{
    for (const auto &state : states)
        if (state.item == QLatin1String(item))
            return state.on;
    ADD_FAILURE() << item << " not set";
    return false;
}

} // namespace

TEST(ReceiveMenuStates, CheckMarksFollowTheSwitches)
{
    // Both values are tried so that an item stuck at one value cannot pass.
    for (const bool on : {false, true}) {
        rv::ReceiveSettings settings;
        settings.autoMode = settings.autoSave = settings.freeRun = settings.invertFax = on;
        const ReceiveMenuStates states = ReceiveMenuStates::from(settings, {});
        for (const char *item : {"ControlAuto", "ControlAutoSave", "ControlFreeRun", "ControlInvert"})
            EXPECT_EQ(stateOf(states.checkMarks, item), on) << item;
    }
}

TEST(ReceiveMenuStates, EachFlagHasItsOwnItem)
{
    rv::ReceiveSettings settings;
    // Opposite values for the two flags catch one item wired to the other's flag.
    settings.autoMode = false;
    settings.autoSave = true;
    const ReceiveMenuStates states = ReceiveMenuStates::from(settings, {});
    EXPECT_FALSE(stateOf(states.checkMarks, "ControlAuto"));
    EXPECT_TRUE(stateOf(states.checkMarks, "ControlAutoSave"));
}

TEST(ReceiveMenuStates, DecodeAndStopSwapBrowsingNeedsSavedImagesAndOneListingAtATime)
{
    const rv::ReceiveSettings settings;
    const ReceiveMenuStates idle = ReceiveMenuStates::from(settings, {});
    EXPECT_TRUE(stateOf(idle.enabled, "FileDecodeAudioFile"));
    EXPECT_FALSE(stateOf(idle.enabled, "FileStopDecodingAudioFile"));
    EXPECT_FALSE(stateOf(idle.enabled, "EditViewNextSavedImage"));
    EXPECT_FALSE(stateOf(idle.enabled, "EditViewPreviousSavedImage"));
    EXPECT_FALSE(stateOf(idle.checkMarks, "EditViewSavedImages"));

    EXPECT_TRUE(stateOf(idle.enabled, "ControlListSoundDevices"));

    // Fields not named in the designated initializer keep their defaults.
    const ReceiveMenuStates busy = ReceiveMenuStates::from(
        settings,
        {.decodingAudioFile = true, .listingSoundDevices = true, .viewingSwitchedOn = true, .savedImageCount = 1});
    EXPECT_FALSE(stateOf(busy.enabled, "FileDecodeAudioFile"));
    EXPECT_TRUE(stateOf(busy.enabled, "FileStopDecodingAudioFile"));
    EXPECT_TRUE(stateOf(busy.enabled, "EditViewNextSavedImage"));
    EXPECT_TRUE(stateOf(busy.enabled, "EditViewPreviousSavedImage"));
    EXPECT_TRUE(stateOf(busy.checkMarks, "EditViewSavedImages"));
    EXPECT_FALSE(stateOf(busy.enabled, "ControlListSoundDevices")) << "one listing at a time";
    // Five enabled items and five check marks are named across these tests, four of the marks from
    // the switches test above, giving ten.
    EXPECT_EQ(busy.enabled.size() + busy.checkMarks.size(), 10u) << "no other item is touched";
}
