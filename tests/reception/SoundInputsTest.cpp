/*
 * Tests the functions that list the sound devices, build the input rows from that list, take up
 * the stored input at start and switch between device and streaming inputs, all against the
 * recording engine. The engine records each call it gets, so the tests compare the order of those
 * calls, and the texts for the radio program are caught in a list. The state of the inputs lives
 * in one InputState and the stored choice in the audio settings; switchInput and restoreInput
 * change both together, and awaitedRow and streamRateReported read the state afterwards.
 */
#include "RecordingEngine.h"
#include "SoundDeviceFixtures.h"

#include "reception/SoundInputs.h"

#include <gtest/gtest.h>

#include <cstring>

using rv::SoundInputs;
using Role = rv::SoundInputRows::Role;

namespace {

// The input state of a receive window, with the texts it sends to the radio program.
struct Inputs {
    // Starts with no rows, no stream, no prefix and nothing awaited, at a stream rate of 48000.
    rv::InputState state{.rows = {},
                         .audioStreamRate = 48000,
                         .isStreamingAudio = false,
                         .channelPrefix = {},
                         .awaitedChoice = {},
                         .watch = {}};
    rv::AudioSettings audio;
    // A reference into audio, so writing stored sets the device the settings keep, and reading it
    // shows what a switch stored.
    QString &stored = audio.soundInputDevice;
    QStringList sent;
    // A client on the recording engine's library, so each call it makes shows up in the engine's
    // record.
    rv::EngineClient client{RecordingEngine::libraryPath()};

    void choose(int row)
    {
        // Each text for the radio program is appended to sent, in order.
        SoundInputs::switchInput(client, state, row, audio, [this](const QString &text) { sent << text; });
    }
};

// Two devices, then numbered streaming rows 0 to count - 1.
void fillWithReceivers(rv::SoundInputRows &rows, int count)
{
    // Rows 0 and 1 are devices, so stream i lands at row i + 2.
    rows.addDeviceRow("Built-in Microphone");
    rows.addDeviceRow("USB Audio");
    for (int i = 0; i < count; ++i)
        rows.addNumberedStreamingRow(i);
}

} // namespace

TEST(SoundInputs, ListsEveryDeviceAndGivesInputDevicesTheirRows)
{
    RecordingEngine engine;
    setDevices(engine, {{"Speakers", 0, 2}, {"Built-in Microphone", 1, 0}, {"USB Audio", 2, 2}});
    // Every device is listed, outputs too; inputIDs and outputIDs hold the list positions of
    // devices with input or output channels, here 1 and 2 for inputs and 0 and 2 for outputs.
    const rv::SoundDeviceList list = SoundInputs::list(engine.client.soundDeviceCalls());
    ASSERT_EQ(list.devices.size(), 3u);
    EXPECT_EQ(list.inputIDs, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(list.outputIDs, (std::vector<int64_t>{0, 2}));
    const rv::SoundDeviceInfo &usb = list.devices[2];
    EXPECT_EQ(usb.name, "USB Audio");
    EXPECT_EQ(std::vector<int64_t>(
                  {usb.id, usb.numInputChannels, usb.numOutputChannels, usb.inputID, usb.outputID, usb.variableGain}),
              (std::vector<int64_t>{102, 2, 2, 7, 8, 1}));

    rv::SoundInputRows rows;
    rows.addDeviceRow("left over");
    rows.addPlainStreamingRow();
    rows.choose(0);
    // listRows discards the old rows and their choice, gives a row only to each input device, so
    // Speakers gets none, and ends with the plain streaming row.
    SoundInputs::listRows(rows, list);
    EXPECT_EQ(rows.texts(), (QStringList{"Built-in Microphone", "USB Audio", "Streaming"}));
    EXPECT_EQ(rows.chosen(), -1) << "the session chooses the device row itself";
    EXPECT_EQ(rows.role(1), Role::Device);
    EXPECT_TRUE(rows.isStreamingRow(2));
}

// A list that comes after the start goes in front of the streaming rows there
// are by then, and a stream chosen meanwhile stays chosen.
TEST(SoundInputs, ListedDevicesGoInFrontOfTheStreamingRows)
{
    RecordingEngine engine;
    setDevices(engine, {{"Built-in Microphone", 1, 0}, {"USB Audio", 2, 2}});
    rv::SoundInputRows rows;
    // Before any list, openRows gives just the plain streaming row, so a stream can be used at
    // once.
    SoundInputs::openRows(rows);
    EXPECT_EQ(rows.texts(), QStringList{"Streaming"});
    rows.replaceStreamingRows(3);
    rows.choose(1); // "Streaming 1"
    // The two devices go in front of the three numbered rows, moving the chosen Streaming 1 from
    // row 1 to row 3.
    SoundInputs::listRows(rows, SoundInputs::list(engine.client.soundDeviceCalls()));
    EXPECT_EQ(rows.texts(),
              (QStringList{"Built-in Microphone", "USB Audio", "Streaming 0", "Streaming 1", "Streaming 2"}));
    EXPECT_EQ(rows.chosen(), 3);
    EXPECT_EQ(rows.virtualReceiver(3), 1);

    setDevices(engine, {{"Speakers", 0, 2}});
    // Listed again with only an output device: the two device rows become the one None row and the
    // chosen stream moves from row 3 to row 2.
    SoundInputs::listRows(rows, SoundInputs::list(engine.client.soundDeviceCalls()));
    EXPECT_EQ(rows.texts(), (QStringList{"None", "Streaming 0", "Streaming 1", "Streaming 2"})) << "listed again";
    EXPECT_EQ(rows.chosen(), 2);
}

TEST(SoundInputs, InputsOnlyBeyondTheTenthDeviceCountAsNone)
{
    RecordingEngine engine;
    setDevices(engine,
               {{"a", 0, 1},
                {"b", 0, 1},
                {"c", 0, 1},
                {"d", 0, 1},
                {"e", 0, 1},
                {"f", 0, 1},
                {"g", 0, 1},
                {"h", 0, 1},
                {"i", 0, 1},
                {"j", 0, 1},
                {"Late Microphone", 1, 0}});
    // The eleventh device has an input, but only the first ten count, so there is no input device
    // and None stands at input position 0.
    const rv::SoundDeviceList list = SoundInputs::list(engine.client.soundDeviceCalls());
    EXPECT_FALSE(list.hasInputDevice);
    ASSERT_EQ(list.devices.size(), 1u);
    EXPECT_EQ(list.devices[0].name, "None");
    EXPECT_EQ(list.inputIDs, std::vector<int64_t>{0});

    rv::SoundInputRows rows;
    SoundInputs::openRows(rows);
    SoundInputs::listRows(rows, list);
    EXPECT_EQ(rows.texts(), (QStringList{"None", "Streaming"}));
    EXPECT_EQ(rows.role(0), Role::NoDevice);
}

// The sound server's sources are rows by their descriptions and are kept in
// the preferences by their names: chosen by name at start, stored by name
// when chosen, and a source gone is waited for like any device.
TEST(SoundInputs, SoundServerSourcesAreShownByDescriptionAndKeptByName)
{
    RecordingEngine engine;
    setDevices(engine,
               {{"pulse", 32, 32},
                {"Monitor of SDR Output", 2, 0, "sdr_sink.monitor"},
                {"Built-in Audio Analog Stereo", 2, 0, "alsa_input.pci-0000_00_1f.3.analog-stereo"}});
    // The first device has no source name; the second keeps its source name beside the description
    // shown.
    const rv::SoundDeviceList devices = SoundInputs::list(engine.client.soundDeviceCalls());
    EXPECT_EQ(devices.devices[1].sourceName, "sdr_sink.monitor");
    EXPECT_TRUE(devices.devices[0].sourceName.isEmpty());

    Inputs in;
    SoundInputs::openRows(in.state.rows);
    SoundInputs::listRows(in.state.rows, devices);
    EXPECT_EQ(in.state.rows.texts(),
              (QStringList{"pulse", "Monitor of SDR Output", "Built-in Audio Analog Stereo", "Streaming"}));
    in.stored = "sdr_sink.monitor";
    // The stored source name matches row 1, so that device is started and nothing is told.
    EXPECT_EQ(SoundInputs::restoreInput(in.client, in.state, in.audio, [](const QString &) {}), "");
    EXPECT_EQ(in.state.rows.chosen(), 1);
    EXPECT_EQ(engine.callsNamed("StartSoundInput").last(), "StartSoundInput(1)");
    EXPECT_EQ(in.stored, "sdr_sink.monitor");

    in.choose(2);
    // A choice stores the row's source name when it has one, and its shown name when it has none.
    EXPECT_EQ(in.stored, "alsa_input.pci-0000_00_1f.3.analog-stereo");
    in.choose(0);
    EXPECT_EQ(in.stored, "pulse");

    in.stored = "Monitor of SDR Output";
    // The description is not matched, since sources are looked up by name, so the first row stands
    // in and the user is told.
    EXPECT_EQ(SoundInputs::restoreInput(in.client, in.state, in.audio, [](const QString &) {}),
              SoundInputs::standInText("Monitor of SDR Output", "pulse"))
        << "a source is known by its name, not by what it shows";
    in.stored = "gone_sink.monitor";
    // A source that is gone is handled the same way, and its name stays stored so it can be taken
    // up later.
    EXPECT_EQ(SoundInputs::restoreInput(in.client, in.state, in.audio, [](const QString &) {}),
              SoundInputs::standInText("gone_sink.monitor", "pulse"));
    EXPECT_EQ(in.stored, "gone_sink.monitor");
}

// At start the stored input is chosen again whatever its row; one that is no
// row now stays stored and awaited while the first row stands in for it, and
// the user is told which input is used, unless the input is a virtual
// receiver that the radio program has yet to report.
TEST(SoundInputs, TheStoredInputIsChosenAgainAtStart)
{
    RecordingEngine engine;
    setDevices(engine, {{"Line In", 2, 0}, {"USB Audio", 1, 0}, {"Line In", 2, 0}, {"Streaming Mic", 1, 0}});
    const rv::SoundDeviceList devices = SoundInputs::list(engine.client.soundDeviceCalls());
    // A second list with only an output device, which yields the single None row.
    setDevices(engine, {{"Speakers", 0, 2}});
    const rv::SoundDeviceList noDevices = SoundInputs::list(engine.client.soundDeviceCalls());
    struct Case {
        const rv::SoundDeviceList &list;
        QString stored;
        int row;
        QString storedAfter;
        QString awaited;
        QString told;
    };
    // Rows from devices are Line In 0, USB Audio 1, Line In 2, Streaming Mic 3 and Streaming 4. An
    // empty or None store takes row 0 and stores its text; a name not found, case counting, stays
    // stored and awaited and the user is told; a numbered stream is awaited without a word.
    const Case cases[] = {
        {devices, "Line In", 2, "Line In", "", ""}, // the later of two rows of that name
        {devices, "Streaming", 4, "Streaming", "", ""},
        {devices, "Streaming Mic", 3, "Streaming Mic", "", ""}, // a device named like a stream
        {devices, "", 0, "Line In", "", ""},
        {devices, "None", 0, "Line In", "", ""},
        {devices, "Gone", 0, "Gone", "Gone", SoundInputs::standInText("Gone", "Line In")},
        {devices, "line in", 0, "line in", "line in", SoundInputs::standInText("line in", "Line In")},
        {devices, "Streaming 2", 0, "Streaming 2", "Streaming 2", ""},
        {noDevices, "None", 0, "None", "", ""},
        {noDevices, "Streaming", 1, "Streaming", "", ""},
        {noDevices, "Late Microphone", 0, "Late Microphone", "Late Microphone",
         SoundInputs::standInText("Late Microphone", "None")},
    };
    for (const Case &c : cases) {
        Inputs in;
        SoundInputs::openRows(in.state.rows);
        SoundInputs::listRows(in.state.rows, c.list);
        in.stored = c.stored;
        // restoreInput returns the text for the user, or an empty one when there is nothing to
        // tell.
        const QString told =
            SoundInputs::restoreInput(in.client, in.state, in.audio, [&](const QString &text) { in.sent << text; });
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(in.state.rows.chosen(), c.row);
        // Whatever the case, the streaming flag follows the kind of the chosen row.
        EXPECT_EQ(in.state.isStreamingAudio, in.state.rows.isStreamingRow(c.row));
        EXPECT_EQ(in.stored, c.storedAfter);
        EXPECT_EQ(in.state.awaitedChoice, c.awaited);
        EXPECT_EQ(told, c.told);
    }
}

// An awaited input stays stored until the user chooses a row, and is found
// once a row of it appears.
TEST(SoundInputs, AnAwaitedInputLastsUntilAChoice)
{
    RecordingEngine engine;
    Inputs in;
    fillWithReceivers(in.state.rows, 0);
    in.state.rows.addPlainStreamingRow();
    in.stored = "Streaming 1";
    // Streaming 1 is no row yet, so it is awaited and awaitedRow answers -1.
    SoundInputs::restoreInput(in.client, in.state, in.audio, [](const QString &) {});
    EXPECT_EQ(SoundInputs::awaitedRow(in.state), -1);
    in.state.rows.replaceStreamingRows(2);
    // With two numbered rows after the two devices, Streaming 1 is row 3.
    EXPECT_EQ(SoundInputs::awaitedRow(in.state), 3);

    // A choice by the user ends the wait and stores the chosen device.
    in.choose(1);
    EXPECT_EQ(in.stored, "USB Audio");
    EXPECT_TRUE(in.state.awaitedChoice.isEmpty());
    EXPECT_EQ(SoundInputs::awaitedRow(in.state), -1);
}

TEST(SoundInputs, ChoosingDevicesAndNumberedStreams)
{
    RecordingEngine engine;
    Inputs in;
    fillWithReceivers(in.state.rows, 4);

    in.choose(3); // Streaming 1
    engine.clearCalls();
    in.sent.clear();
    // From Streaming 1 to Streaming 3, the old prefix 01 goes with staud:0, then the new prefix 03
    // with staud:1; the engine stops the device input and gets status 4, one more than receiver 3,
    // with the rate.
    in.choose(5); // Streaming 3
    EXPECT_EQ(in.sent, (QStringList{"01staud:0", "03staud:1"}));
    EXPECT_EQ(engine.calls(), (QStringList{"StopSoundInput()", "SetAudioStreamingStatus(4, 48000)"}));
    EXPECT_TRUE(in.state.isStreamingAudio);
    EXPECT_EQ(in.stored, "Streaming 3");
    EXPECT_EQ(in.state.rows.chosen(), 5);

    engine.clearCalls();
    in.sent.clear();
    // A device stops the stream under its prefix, sets status 0, starts the device at its row and
    // clears the prefix.
    in.choose(1);
    EXPECT_EQ(in.sent, QStringList{"03staud:0"});
    EXPECT_EQ(engine.calls(),
              (QStringList{"StopSoundInput()", "SetAudioStreamingStatus(0, 48000)", "StartSoundInput(1)"}));
    EXPECT_FALSE(in.state.isStreamingAudio);
    EXPECT_TRUE(in.state.channelPrefix.isEmpty());
    EXPECT_EQ(in.stored, "USB Audio");

    in.sent.clear();
    // Even from a device input, with no prefix, the stop text is sent.
    in.choose(0);
    EXPECT_EQ(in.sent, QStringList{"staud:0"}) << "a device choice always stops the stream";
}

TEST(SoundInputs, PlainStreamingRowAndTheStreamRate)
{
    RecordingEngine engine;
    Inputs in;
    in.state.rows.addNoDeviceRow();
    in.state.rows.addPlainStreamingRow();
    in.state.audioStreamRate = 0;

    // The None row starts device 0 and passes the rate of 0 unchanged.
    in.choose(0);
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus"), QStringList{"SetAudioStreamingStatus(0, 0)"});
    EXPECT_EQ(engine.callsNamed("StartSoundInput"), QStringList{"StartSoundInput(0)"}) << "None starts device 0";

    engine.clearCalls();
    in.sent.clear();
    // Choosing a stream turns a rate of 0 into 48000 before the engine gets it; the plain row is
    // status 1 and sends its text with no prefix.
    in.choose(1);
    EXPECT_EQ(in.state.audioStreamRate, 48000);
    EXPECT_EQ(engine.calls(), (QStringList{"StopSoundInput()", "SetAudioStreamingStatus(1, 48000)"}));
    EXPECT_EQ(in.sent, QStringList{"staud:1"});
}

TEST(SoundInputs, PrefixOfTheVirtualReceiver)
{
    RecordingEngine engine;
    // The prefix is the receiver number in at least two digits, so 5 gives 05 and 100 gives 100;
    // the status is the number plus one.
    for (const auto &[receiver, prefix] : {std::pair{12, "12"}, {5, "05"}, {100, "100"}, {0, "00"}}) {
        Inputs in;
        in.state.rows.addNumberedStreamingRow(receiver);
        in.choose(0);
        EXPECT_EQ(in.state.channelPrefix, prefix);
        EXPECT_EQ(in.sent, QStringList{QString(prefix) + "staud:1"});
        EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus").last(),
                  QStringLiteral("SetAudioStreamingStatus(%1, 48000)").arg(receiver + 1));
    }
}

TEST(SoundInputs, AReportedStreamRateReachesAChosenStreamAtOnce)
{
    RecordingEngine engine;
    Inputs in;
    fillWithReceivers(in.state.rows, 3);
    in.choose(0);
    engine.clearCalls();
    // With a device chosen, a reported rate is only kept for a later stream.
    SoundInputs::streamRateReported(engine.client, in.state, 96000);
    EXPECT_EQ(in.state.audioStreamRate, 96000);
    EXPECT_TRUE(engine.calls().isEmpty()) << "a device input only keeps the rate";

    in.choose(4); // Streaming 2
    engine.clearCalls();
    // With Streaming 2 chosen, the new rate goes to the engine at once, with status 3.
    SoundInputs::streamRateReported(engine.client, in.state, 192000);
    EXPECT_EQ(in.state.audioStreamRate, 192000);
    EXPECT_EQ(engine.calls(), QStringList{"SetAudioStreamingStatus(3, 192000)"});
}
