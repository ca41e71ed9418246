// The session's sound input against the recording engine: the devices are
// listed off the user-interface thread, the streaming inputs serve at once,
// and the stored input is taken up when the list comes, however late.
#include "RecordingEngine.h"
#include "SoundDeviceFixtures.h"
#include "WaitFor.h"

#include "base/Settings.h"
#include "logbook/LogbookStore.h"
#include "reception/ReceptionSession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

class SessionInput : public ::testing::Test {
protected:
    void open(int listingLimitMs = rv::SoundDeviceListing::kTimeLimitMs)
    {
        session = std::make_unique<rv::ReceptionSession>(
            settings, engine.client, logbook,
            rv::SessionWindow{.show = [this](const rv::ReceptionView &view) { shown.push_back(view); },
                              .sendToReceiver = [this](const QString &text) { sent << text; },
                              .deviceListingLimitMs = listingLimitMs});
        opening = session->openInput();
    }
    bool listed()
    {
        return waitFor([this] { return !session->soundDevices().devices.empty(); });
    }
    QStringList rowTexts() const { return session->input().rows.texts(); }
    int chosen() const { return session->input().rows.chosen(); }

    RecordingEngine engine;
    rv::Settings settings;
    QTemporaryDir folder;
    rv::LogbookStore logbook{folder.path()};
    std::unique_ptr<rv::ReceptionSession> session;
    rv::ReceptionView opening;
    std::vector<rv::ReceptionView> shown;
    QStringList sent;
};

} // namespace

// A sound system that does not answer: the session says so once the time
// limit has passed, starts no device meanwhile and keeps the stored one; the
// list that comes at last takes it up.
TEST_F(SessionInput, AListThatDoesNotComeIsSaidAndTakenUpWhenItComes)
{
    setDevices(engine, {{"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}});
    settings.audio.soundInputDevice = "USB Audio";
    engine.holdDeviceListing(true);
    open(50);
    EXPECT_TRUE(opening.inputRowsChanged);
    EXPECT_EQ(rowTexts(), QStringList{"Streaming"});
    EXPECT_EQ(chosen(), -1);
    EXPECT_TRUE(session->listingSoundDevices());

    ASSERT_TRUE(waitFor([this] { return !shown.empty(); }));
    EXPECT_EQ(shown[0].messages, QStringList{rv::SoundDeviceListing::overdueText(50)});
    EXPECT_TRUE(engine.callsNamed("StartSoundInput").isEmpty());
    EXPECT_EQ(settings.audio.soundInputDevice, "USB Audio") << "the stored device stays stored";

    engine.holdDeviceListing(false);
    ASSERT_TRUE(listed());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].inputRowsChanged);
    EXPECT_TRUE(shown[1].messages.isEmpty());
    EXPECT_EQ(rowTexts(), (QStringList{"Built-in Microphone", "USB Audio", "Streaming"}));
    EXPECT_EQ(chosen(), 1);
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(1)"});
    EXPECT_EQ(engine.callsNamed("BuildSoundDeviceList").size(), 1) << "listed once";
    EXPECT_FALSE(session->listingSoundDevices());
}

// A stored stream, or one the user chooses while the devices are listed, is
// used at once and stays chosen when the devices come; a stored virtual
// receiver is chosen once the radio program reports it, list or no list.
TEST_F(SessionInput, StreamsServeBeforeTheDevicesAreListed)
{
    setDevices(engine, {{"Built-in Microphone", 1, 0}});
    settings.links.controlType = rv::kSdrUnoPlugin;
    const struct {
        QString stored;
        int64_t receivers; // reported before the list comes
        QString chosenAtOnce;
        QStringList rowsListed;
        int chosenListed;
    } cases[] = {
        {"Streaming", 0, "Streaming", {"Built-in Microphone", "Streaming"}, 1},
        {"Streaming 1", 2, "Streaming 1", {"Built-in Microphone", "Streaming 0", "Streaming 1"}, 2},
        {"Built-in Microphone", 0, "", {"Built-in Microphone", "Streaming"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        engine.clearCalls();
        engine.holdDeviceListing(true);
        settings.audio.soundInputDevice = c.stored;
        open();
        if (c.receivers > 0) {
            EXPECT_TRUE(session->virtualReceiversReported(c.receivers).inputRowsChanged);
        }
        EXPECT_EQ(session->input().rows.text(chosen()), c.chosenAtOnce);
        EXPECT_EQ(session->input().isStreamingAudio, !c.chosenAtOnce.isEmpty());
        engine.holdDeviceListing(false);
        ASSERT_TRUE(listed());
        EXPECT_EQ(rowTexts(), c.rowsListed);
        EXPECT_EQ(chosen(), c.chosenListed);
        EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus").size(), 1) << "the input is switched once";
        EXPECT_EQ(settings.audio.soundInputDevice, c.stored);
    }

    // The user's stream, chosen while the devices are listed.
    engine.holdDeviceListing(true);
    settings.audio.soundInputDevice = "Built-in Microphone";
    open();
    session->chooseInput(0);
    engine.clearCalls();
    engine.holdDeviceListing(false);
    ASSERT_TRUE(listed());
    EXPECT_EQ(session->input().rows.text(chosen()), "Streaming");
    EXPECT_TRUE(engine.callsNamed("StartSoundInput").isEmpty());
    EXPECT_EQ(settings.audio.soundInputDevice, "Streaming");
}
