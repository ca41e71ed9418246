// The session's sound input against the recording engine: the devices are
// listed off the user-interface thread, the streaming inputs serve at once,
// and the stored input is taken up when the list comes, however late; a
// device that is lost is taken up again from a fresh list.
#include "LogCapture.h"
#include "QtPrinters.h"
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
        opening = session->input().open();
    }
    bool listed()
    {
        return waitFor([this] { return !session->input().devices().devices.empty(); });
    }
    QStringList rowTexts() const { return session->input().state().rows.texts(); }
    int chosen() const { return session->input().state().rows.chosen(); }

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
    EXPECT_TRUE(session->input().listingDevices());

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
    EXPECT_FALSE(session->input().listingDevices());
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
            EXPECT_TRUE(session->input().virtualReceiversReported(c.receivers).inputRowsChanged);
        }
        EXPECT_EQ(session->input().state().rows.text(chosen()), c.chosenAtOnce);
        EXPECT_EQ(session->input().state().isStreamingAudio, !c.chosenAtOnce.isEmpty());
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
    session->input().choose(0);
    engine.clearCalls();
    engine.holdDeviceListing(false);
    ASSERT_TRUE(listed());
    EXPECT_EQ(session->input().state().rows.text(chosen()), "Streaming");
    EXPECT_TRUE(engine.callsNamed("StartSoundInput").isEmpty());
    EXPECT_EQ(settings.audio.soundInputDevice, "Streaming");
}

// A sound device that the engine has lost (its server restarted, the device
// unplugged) is said in the title and the log, and taken up again from a
// fresh list each time the pause runs out, in whatever row it comes back,
// until it records; the stored choice stays, and no box is shown.
TEST_F(SessionInput, ALostSoundDeviceIsTakenUpAgainFromAFreshList)
{
    const QString lostTitle = "Korvane ZO Rivadur Evu   Waiting for start tone Line: 0  Sound input \"Monitor of "
                              "FaxSink\" lost, trying again";
    setDevices(engine, {{"USB Audio", 1, 0}, {"Monitor of FaxSink", 1, 0, "faxsink.monitor"}});
    settings.audio.soundInputDevice = "faxsink.monitor";
    open();
    ASSERT_TRUE(listed());
    ASSERT_EQ(chosen(), 1);
    engine.setText("message", "Waiting for start tone");
    LogCapture log;
    const auto lost = double(rv::SoundInputState::Lost);
    engine.setValue("soundInputState", lost);
    engine.clearCalls();
    shown.clear();
    EXPECT_EQ(session->tick({}).title, lostTitle);
    const auto told = [&log] { return log.lines.filter("The sound input"); };
    ASSERT_EQ(told().size(), 1);
    EXPECT_TRUE(told()[0].startsWith("The sound input \"Monitor of FaxSink\" is lost")) << told()[0].toStdString();

    // The sound server is not back at the first try: nothing is started and
    // no row is chosen; it is tried again.
    setDevices(engine, {{"USB Audio", 1, 0}});
    ASSERT_TRUE(waitFor([&] {
        session->tick({});
        return !shown.empty();
    }));
    EXPECT_EQ(rowTexts(), (QStringList{"USB Audio", "Streaming"}));
    EXPECT_EQ(chosen(), -1);
    EXPECT_TRUE(engine.callsNamed("StartSoundInput").isEmpty());
    EXPECT_EQ(session->tick({}).title, lostTitle);

    // Back, in another row.
    setDevices(engine, {{"Monitor of FaxSink", 1, 0, "faxsink.monitor"}, {"USB Audio", 1, 0}});
    ASSERT_TRUE(waitFor([&] {
        session->tick({});
        return !engine.callsNamed("StartSoundInput").isEmpty();
    }));
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(0)"});
    EXPECT_EQ(engine.callsNamed("BuildSoundDeviceList").size(), 2);
    EXPECT_EQ(chosen(), 0);
    engine.setValue("soundInputState", double(rv::SoundInputState::Capturing));
    EXPECT_EQ(session->tick({}).title, "Korvane ZO Rivadur Evu   Waiting for start tone Line: 0");
    EXPECT_EQ(told().value(1), "The sound input \"Monitor of FaxSink\" records again");
    EXPECT_EQ(told().size(), 2);
    EXPECT_EQ(settings.audio.soundInputDevice, "faxsink.monitor");
    for (const rv::ReceptionView &view : shown)
        EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();

    // A stream is no sound device: it is not watched.
    session->input().choose(2);
    ASSERT_TRUE(session->input().state().isStreamingAudio);
    engine.setValue("soundInputState", lost);
    engine.clearCalls();
    EXPECT_EQ(session->tick({}).title.contains("lost"), false);
    EXPECT_TRUE(engine.callsNamed("GetSoundInputState").isEmpty());
}
