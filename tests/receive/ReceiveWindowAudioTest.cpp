// The receive window's audio inputs: its sound devices and the commands that
// decode a recorded file, against the recording engine.
#include "Controls.h"
#include "FakePeers.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "SoundDeviceFixtures.h"
#include "TestServices.h"
#include "WavFixtures.h"
#include "WindowCommands.h"

#include "base/MenuCommands.h"
#include "receive/ReceiveWindow.h"
#include "reception/SoundInputs.h"
#include "reception/StatusTitle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QTest>

#include <memory>

namespace {

// Answers the open-file dialog with a chosen path and records its title,
// file types and folder.
struct FileDialogs : QuietDialogs {
    QString answer;
    QStringList openPrompts;
    QString openFile(QWidget *, const QString &title, const QString &filter, const QString &startFolder) override
    {
        openPrompts << title + "|" + filter + "|" + startFolder;
        return answer;
    }
};

// The enabled state the window gives its own command for the item.
bool itemEnabled(const rv::ReceiveWindow &window, const char *name)
{
    return rv::MenuCommands::instance().command(&window, QLatin1String(name))->isEnabled();
}

// Runs the event loop until the window has read its file and handed it over.
bool handedOver(const rv::ReceiveWindow &window)
{
    return QTest::qWaitFor([&] { return !window.readingAudioFile(); }, 20000);
}

} // namespace

TEST(AudioFileDecoding, DecodeAndStopCommandsOfTheReceiveWindow)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};

    // Decoding under way from the hand-over on: a status tick while the file
    // is read must not find it done.
    engine.setValue("progress", 457);
    dialogs.answer = folder.write("fax.wav", wavBytes(1, 8000, 16, QByteArray(2000, '\0')));
    EXPECT_TRUE(chooseCommand(window, "FileDecodeAudioFile"));
    EXPECT_TRUE(dialogs.openPrompts.value(0).startsWith("Decode Audio File|WAV recordings (*.wav);;"))
        << "WAV recordings first";
    EXPECT_TRUE(dialogs.openPrompts.value(0).contains("All Files (*)")) << "every file can be chosen";
    ASSERT_TRUE(handedOver(window));
    EXPECT_EQ(handover(engine), "1000, 0, 8000");

    WindowCommands(&window).runEnablingPass();
    EXPECT_FALSE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_TRUE(itemEnabled(window, "FileStopDecodingAudioFile"));

    runOut(window, "statusTimer");
    EXPECT_TRUE(window.windowTitle().contains("Decoding File: 45.7%")) << window.windowTitle().toStdString();

    EXPECT_TRUE(chooseCommand(window, "FileStopDecodingAudioFile"));
    EXPECT_EQ(engine.callsNamed("StopFaxDecodeBlock").size(), 1);
    EXPECT_TRUE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_FALSE(itemEnabled(window, "FileStopDecodingAudioFile"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The dialog starts in the folder of the last recording opened, which the
// preferences keep; in the home folder before any, or once that folder has gone.
TEST(AudioFileDecoding, TheDialogStartsInTheFolderOfTheLastRecording)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    ASSERT_TRUE(QDir(folder.dir.path()).mkpath("charts"));
    const QString charts = QDir::toNativeSeparators(folder.dir.filePath("charts"));

    chooseCommand(window, "FileDecodeAudioFile"); // cancelled
    dialogs.answer = folder.write("charts/fax.wav", wavBytes(1, 8000, 16, QByteArray(2000, '\0')));
    for (int i = 0; i < 2; ++i) {
        chooseCommand(window, "FileDecodeAudioFile");
        ASSERT_TRUE(handedOver(window));
        chooseCommand(window, "FileStopDecodingAudioFile");
    }
    EXPECT_EQ(services.settings.audio.recordingFolder, charts);
    ASSERT_TRUE(QDir(charts).removeRecursively());
    dialogs.answer.clear();
    chooseCommand(window, "FileDecodeAudioFile");

    QStringList folders;
    for (const QString &prompt : dialogs.openPrompts)
        folders << prompt.section('|', -1);
    EXPECT_EQ(folders, (QStringList{home, home, charts, home}));
    EXPECT_EQ(services.settings.audio.recordingFolder, charts) << "a cancelled dialog changes nothing";
}

TEST(AudioFileDecoding, CancelledOrRefusedFilesLeaveTheWindowIdle)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};

    EXPECT_TRUE(chooseCommand(window, "FileDecodeAudioFile")) << "a cancelled dialog is handled too";
    dialogs.answer = folder.write("short.wav", QByteArray("RIFF\x08\0\0\0WAVEfmt ", 16));
    chooseCommand(window, "FileDecodeAudioFile");
    ASSERT_TRUE(handedOver(window));
    ASSERT_EQ(dialogs.messages.size(), 1) << "a short file is named, with what is wrong";
    EXPECT_TRUE(dialogs.messages[0].contains(QDir::toNativeSeparators(dialogs.answer)));
    EXPECT_TRUE(dialogs.messages[0].contains("too short")) << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains("16 bytes")) << dialogs.messages[0].toStdString();
    dialogs.messages.clear();

    dialogs.answer = folder.write("fast.wav", wavBytes(2, 400000, 16, QByteArray(2000, '\0')));
    chooseCommand(window, "FileDecodeAudioFile");
    ASSERT_TRUE(handedOver(window));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("400000 Hz"));

    EXPECT_TRUE(engine.calls().filter("FaxDecode").isEmpty());
    WindowCommands(&window).runEnablingPass();
    EXPECT_TRUE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_FALSE(itemEnabled(window, "FileStopDecodingAudioFile"));
}

// A long recording is read and handed over off the user-interface thread:
// until the engine has its first block the window says so in its title and
// offers Stop instead of Decode, and Stop abandons the file, so the engine
// decodes nothing of it.
TEST(AudioFileDecoding, WhileAFileIsReadTheWindowSaysSoAndStopAbandonsIt)
{
    RecordingEngine engine;
    FixtureFolder folder;
    FileDialogs dialogs;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
    // 64 MiB of 32-bit float stereo, of which the engine never takes a block.
    dialogs.answer = folder.write(
        "long.wav", riffFile({{"fmt ", formatChunk(3, 2, 12000, 32)}, {"data", QByteArray(64 << 20, '\0')}}));
    engine.setValue("fullBlocks", 1e9);

    EXPECT_TRUE(chooseCommand(window, "FileDecodeAudioFile"));
    ASSERT_TRUE(window.readingAudioFile()) << "the command returns at once";
    runOut(window, "statusTimer");
    EXPECT_TRUE(window.windowTitle().contains("Reading File")) << window.windowTitle().toStdString();
    WindowCommands(&window).runEnablingPass();
    EXPECT_FALSE(itemEnabled(window, "FileDecodeAudioFile"));
    EXPECT_TRUE(itemEnabled(window, "FileStopDecodingAudioFile"));

    EXPECT_TRUE(chooseCommand(window, "FileStopDecodingAudioFile"));
    ASSERT_TRUE(handedOver(window));
    EXPECT_TRUE(engine.callsNamed("StopFaxDecodeBlock").size() >= 1);
    EXPECT_TRUE(engine.calls().filter("FaxDecode").last().startsWith("StopFaxDecodeBlock"))
        << "nothing is handed over after the stop";
    EXPECT_TRUE(dialogs.messages.isEmpty());
    WindowCommands(&window).runEnablingPass();
    EXPECT_TRUE(itemEnabled(window, "FileDecodeAudioFile"));
}

namespace {

// A receive window opened, which lists the recording engine's devices, with
// the input it stored before.
class SoundInputs : public ::testing::Test {
protected:
    rv::ReceiveWindow &listed(std::initializer_list<DeviceSpec> devices, const QString &stored = {},
                              const QString &storedDescription = {})
    {
        setDevices(engine, devices);
        services.settings.audio.soundInputDescription = storedDescription;
        services.settings.audio.soundInputDevice = stored;
        opened();
        EXPECT_TRUE(waitFor([&] { return !m_window->soundDevices().devices.empty(); })) << "the list comes";
        return *m_window;
    }
    rv::ReceiveWindow &opened()
    {
        services.settings.saving.saveDirectory = QDir::tempPath();
        m_window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
        m_window->openStep();
        return *m_window;
    }
    QComboBox *inputs() const { return control<QComboBox>(*m_window, "soundInputPopup"); }
    // The sdrUNO plug-in reports `count` virtual receivers over its text link.
    bool reportReceivers(int count)
    {
        rv::LinkSettings &links = services.settings.links;
        if (!m_plugin) {
            links.controlType = rv::kSdrUnoPlugin;
            links.useLoopback = 1;
            for (int64_t *port :
                 {&links.sdrUnoListenPort, &links.sdrUnoSendPort, &links.satelliteReportPort, &links.audioListenerPort})
                *port = freeUdpPort();
            m_window->openReceiverLink();
            m_plugin = std::make_unique<FakeUdpProgram>(0);
        }
        m_plugin->sendTo(links.sdrUnoListenPort, "vrxcount:" + QByteArray::number(count) + '\0');
        const QString lastRow = "Streaming " + QString::number(count - 1);
        return waitFor([&] { return rows(*inputs()).last() == lastRow; });
    }

    RecordingEngine engine;
    QuietDialogs dialogs;
    TestServices services;

private:
    std::unique_ptr<rv::ReceiveWindow> m_window;
    std::unique_ptr<FakeUdpProgram> m_plugin;
};

} // namespace

TEST_F(SoundInputs, ReceiveWindowSelectsTheStoredDeviceAndSetsItsGain)
{
    rv::ReceiveWindow &window = listed({{"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}}, "USB Audio");
    EXPECT_EQ(inputs()->currentText(), "USB Audio");
    EXPECT_EQ(window.soundDevices().devices.size(), 2u);
    EXPECT_EQ(window.soundDevices().inputIDs, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(engine.callsNamed("StopSoundInput").size(), 1) << "the input was switched once";
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(1)"})
        << "the stored device, once listed";
    EXPECT_TRUE(dialogs.messages.isEmpty());

    control<QSlider>(window, "inputGainSlider")->setValue(37);
    EXPECT_EQ(engine.callsNamed("SetInputGain"), QStringList{"SetInputGain(1, 0.37)"}) << "the chosen input's gain";

    engine.clearCalls();
    inputs()->setCurrentIndex(2);
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Streaming");
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus").value(0).left(26), "SetAudioStreamingStatus(1,");
}

// The Streaming input takes the audio stream that only the sdrUNO plug-in's
// receiver control opens: chosen with another control, the window says so,
// in a box and in its title, instead of counting the packets of no stream.
TEST_F(SoundInputs, TheStreamingInputSaysWhichControlOpensItsStream)
{
    services.settings.links.controlType = rv::kNoControl;
    rv::ReceiveWindow &window = listed({{"Built-in Microphone", 1, 0}});

    inputs()->setCurrentIndex(1); // "Streaming"
    EXPECT_EQ(dialogs.messages, QStringList{rv::StatusTitle::streamNotOpenedText()});
    runOut(window, "statusTimer");
    EXPECT_TRUE(window.windowTitle().endsWith(" No stream")) << window.windowTitle().toStdString();

    inputs()->setCurrentIndex(0);
    dialogs.messages.clear();
    services.settings.links.controlType = rv::kSdrUnoPlugin;
    inputs()->setCurrentIndex(1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    runOut(window, "statusTimer");
    EXPECT_TRUE(window.windowTitle().endsWith(" Lost: 0")) << window.windowTitle().toStdString();
}

// A sound system that does not answer holds nothing up: the window opens
// with the streaming input, which serves, and takes up the stored device
// once the list comes.
TEST_F(SoundInputs, TheWindowServesBeforeTheDevicesAreListed)
{
    services.settings.links.controlType = rv::kSdrUnoPlugin;
    setDevices(engine, {{"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}});
    services.settings.audio.soundInputDevice = "USB Audio";
    engine.holdDeviceListing(true);
    rv::ReceiveWindow &window = opened();
    EXPECT_EQ(rows(*inputs()), QStringList{"Streaming"});
    EXPECT_EQ(inputs()->currentIndex(), -1);
    runOut(window, "statusTimer");
    EXPECT_TRUE(engine.callsNamed("StartSoundInput").isEmpty());

    engine.holdDeviceListing(false);
    ASSERT_TRUE(waitFor([&] { return inputs()->count() == 3; }));
    EXPECT_EQ(inputs()->currentText(), "USB Audio");
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(1)"});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Chosen while the devices are listed, the stream stays.
    engine.holdDeviceListing(true);
    opened();
    inputs()->setCurrentIndex(0);
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus").last(), "SetAudioStreamingStatus(1, 48000)");
    engine.holdDeviceListing(false);
    ASSERT_TRUE(waitFor([&] { return inputs()->count() == 3; }));
    EXPECT_EQ(inputs()->currentText(), "Streaming");
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Streaming");
}

// The devices are listed once a start, and again when the user asks (a
// device plugged in since): the new rows come off the window's thread, the
// device chosen stays chosen by its name, and the command waits while a
// listing is under way.
TEST_F(SoundInputs, TheUserListsTheDevicesAgain)
{
    rv::ReceiveWindow &window = listed({{"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}}, "USB Audio");
    setDevices(engine, {{"Headset", 1, 0}, {"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}});
    engine.holdDeviceListing(true);
    engine.clearCalls();
    EXPECT_TRUE(chooseCommand(window, "ControlListSoundDevices"));
    EXPECT_FALSE(chooseCommand(window, "ControlListSoundDevices")) << "one listing at a time";
    EXPECT_EQ(rows(*inputs()), (QStringList{"Built-in Microphone", "USB Audio", "Streaming"}));
    EXPECT_EQ(inputs()->currentText(), "USB Audio");

    engine.holdDeviceListing(false);
    ASSERT_TRUE(waitFor([&] { return inputs()->count() == 4; }));
    EXPECT_EQ(rows(*inputs()), (QStringList{"Headset", "Built-in Microphone", "USB Audio", "Streaming"}));
    EXPECT_EQ(inputs()->currentText(), "USB Audio");
    EXPECT_EQ(engine.callsNamed("StartSoundInput").value(0), "StartSoundInput(2)") << "the same device, in its new row";
    EXPECT_EQ(engine.callsNamed("BuildSoundDeviceList").size(), 1);
    EXPECT_EQ(services.settings.audio.soundInputDevice, "USB Audio");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(chooseCommand(window, "ControlListSoundDevices"));
}

TEST_F(SoundInputs, ReceiveWindowWithoutInputDevices)
{
    listed({{"Speakers", 0, 2}}, "Speakers");
    EXPECT_EQ(dialogs.messages,
              (QStringList{rv::SoundInputs::noInputDevicesText(), rv::SoundInputs::standInText("Speakers", "None")}));
    EXPECT_EQ(rows(*inputs()), (QStringList{"None", "Streaming"}));
    EXPECT_EQ(inputs()->currentIndex(), 0) << "\"None\" is chosen";
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Speakers") << "what is not here stays stored";
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(0)"});
}

// The popup shows the window's input rows and its choice: a report of fewer
// virtual receivers that takes the chosen stream away switches the input to
// the first row, and the popup shows that row.
TEST_F(SoundInputs, ThePopupFollowsTheInputRows)
{
    listed({{"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}});

    ASSERT_TRUE(reportReceivers(3));
    EXPECT_EQ(rows(*inputs()),
              (QStringList{"Built-in Microphone", "USB Audio", "Streaming 0", "Streaming 1", "Streaming 2"}));
    inputs()->setCurrentIndex(3); // "Streaming 1"
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Streaming 1");

    engine.clearCalls();
    ASSERT_TRUE(reportReceivers(1));
    EXPECT_EQ(rows(*inputs()), (QStringList{"Built-in Microphone", "USB Audio", "Streaming 0"}));
    EXPECT_EQ(inputs()->currentIndex(), 0);
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(0)"});
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Built-in Microphone");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Of two devices of one name the stored choice is the later; new streaming
// rows leave the popup showing that row, the one whose gain the slider sets.
TEST_F(SoundInputs, NewStreamingRowsKeepTheChosenDeviceShown)
{
    rv::ReceiveWindow &window = listed({{"Line In", 1, 0}, {"Line In", 2, 0}}, "Line In");
    ASSERT_TRUE(reportReceivers(2));
    EXPECT_EQ(inputs()->currentIndex(), 1);
    control<QSlider>(window, "inputGainSlider")->setValue(50);
    EXPECT_EQ(engine.callsNamed("SetInputGain"), QStringList{"SetInputGain(1, 0.5)"});
}

// A station that restarts takes up the input it used: the streaming input
// too, and a virtual receiver once the radio program reports it.
TEST_F(SoundInputs, TheReceiveWindowTakesUpTheStoredInput)
{
    services.settings.links.controlType = rv::kSdrUnoPlugin;
    listed({{"Built-in Microphone", 1, 0}}, "Streaming");
    EXPECT_EQ(inputs()->currentText(), "Streaming");
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus").last(), "SetAudioStreamingStatus(1, 48000)");
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Streaming");

    listed({{"Built-in Microphone", 1, 0}}, "Streaming 1");
    EXPECT_EQ(inputs()->currentText(), "Built-in Microphone") << "until the receivers are reported";
    engine.clearCalls();
    ASSERT_TRUE(reportReceivers(2));
    EXPECT_EQ(inputs()->currentText(), "Streaming 1");
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus").value(0).left(26), "SetAudioStreamingStatus(2,");
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Streaming 1");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A device that is gone keeps its place in the preferences while another
// input stands in, and the window says once which input that is.
TEST_F(SoundInputs, AnAbsentDeviceStaysStoredWhileAnotherStandsIn)
{
    listed({{"Built-in Microphone", 1, 0}, {"Line In", 1, 0}}, "USB Audio");
    EXPECT_EQ(dialogs.messages, QStringList{rv::SoundInputs::standInText("USB Audio", "Built-in Microphone")});
    EXPECT_EQ(inputs()->currentIndex(), 0);
    EXPECT_EQ(engine.callsNamed("StartSoundInput").last(), "StartSoundInput(0)");
    ASSERT_TRUE(reportReceivers(2));
    ASSERT_TRUE(reportReceivers(1));
    EXPECT_EQ(services.settings.audio.soundInputDevice, "USB Audio");
    EXPECT_EQ(dialogs.messages.size(), 1);

    inputs()->setCurrentIndex(1);
    EXPECT_EQ(services.settings.audio.soundInputDevice, "Line In") << "the user's choice replaces it";
}

// A sound server's source shows its description and is stored by its name.
TEST_F(SoundInputs, ASoundServerSourceIsShownByDescriptionAndStoredByName)
{
    listed({{"pulse", 32, 32}, {"Monitor of SDR Output", 2, 0, "sdr_sink.monitor"}}, "sdr_sink.monitor");
    EXPECT_EQ(rows(*inputs()), (QStringList{"pulse", "Monitor of SDR Output", "Streaming"}));
    EXPECT_EQ(inputs()->currentText(), "Monitor of SDR Output");
    EXPECT_EQ(engine.callsNamed("StartSoundInput").last(), "StartSoundInput(1)");
    inputs()->setCurrentIndex(0);
    inputs()->setCurrentIndex(1);
    EXPECT_EQ(services.settings.audio.soundInputDevice, "sdr_sink.monitor");
    EXPECT_EQ(services.settings.audio.soundInputDescription, "Monitor of SDR Output");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    inputs()->setCurrentIndex(0);
    EXPECT_EQ(services.settings.audio.soundInputDescription, "") << "a device is stored by its row's text alone";
}

// A source that is gone is named as the user chose it, by its description,
// and stays stored by its name.
TEST_F(SoundInputs, AnAbsentSoundServerSourceIsNamedByItsDescription)
{
    listed({{"pulse", 32, 32}}, "FaxSink.monitor", "Monitor of FaxSink");
    EXPECT_EQ(dialogs.messages, QStringList{rv::SoundInputs::standInText("Monitor of FaxSink", "pulse")});
    EXPECT_EQ(services.settings.audio.soundInputDevice, "FaxSink.monitor");
    EXPECT_EQ(services.settings.audio.soundInputDescription, "Monitor of FaxSink");
}

// While the sound server is away, its lost source is no row of the fresh
// list, yet the popup goes on naming it (greyed, as no row chosen) until it
// is taken up again.
TEST_F(SoundInputs, ThePopupKeepsNamingALostInputUntilItIsBack)
{
    rv::ReceiveWindow &window =
        listed({{"USB Audio", 1, 0}, {"Monitor of FaxSink", 1, 0, "faxsink.monitor"}}, "faxsink.monitor");
    ASSERT_EQ(inputs()->currentText(), "Monitor of FaxSink");
    engine.setValue("soundInputState", double(rv::SoundInputState::Lost));
    setDevices(engine, {{"USB Audio", 1, 0}});
    ASSERT_TRUE(waitFor([&] {
        runOut(window, "statusTimer");
        return rows(*inputs()) == QStringList({"USB Audio", "Streaming"});
    }));
    EXPECT_EQ(inputs()->currentIndex(), -1);
    EXPECT_EQ(inputs()->placeholderText(), "Monitor of FaxSink") << "what the popup shows";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(inputs())->text(QAccessible::Value), "Monitor of FaxSink")
        << "what a screen reader hears";

    setDevices(engine, {{"Monitor of FaxSink", 1, 0, "faxsink.monitor"}, {"USB Audio", 1, 0}});
    ASSERT_TRUE(waitFor([&] {
        runOut(window, "statusTimer");
        return inputs()->currentIndex() == 0;
    }));
    EXPECT_EQ(inputs()->currentText(), "Monitor of FaxSink");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
