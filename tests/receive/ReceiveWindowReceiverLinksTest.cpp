/*
 * Checks that the receive window's UDP receiver link, on the loopback interface, carries the radio
 * program's reports into the engine and the input popup, sends tuning texts, reports a stream port
 * that cannot be opened, and drives Start and Stop in satellite mode. Each test builds a
 * FakeUdpProgram that either sends to one of the window's ports (bound to port 0) or listens on
 * the port the window sends to. Every port comes from freeUdpPort in the fixture, and each test
 * opens the link or stream only afterwards, so the window reads those ports.
 */
#include "Controls.h"
#include "FakePeers.h"
#include "RecordingEngine.h"
#include "SoundDeviceFixtures.h"
#include "WindowCommands.h"

#include "TestServices.h"
#include "base/Dialogs.h"
#include "receive/ReceiveWindow.h"
#include "receivers/SdrDxUdpLink.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {
// Answers every dialog at once, so that no step of the window blocks a test,
// and keeps the messages shown.
class DismissingDialogs : public rv::DialogLayer {
public:
    // The layer is registered for as long as this member lives and unregistered on destruction, so
    // no later test sees it.
    DismissingDialogs() { rv::setDialogLayer(this); }
    ~DismissingDialogs() override { rv::setDialogLayer(nullptr); }
    QStringList messages;
    void message(QWidget *, const QString &text) override { messages << text; }
    // Every question gets -1, and every file, folder or colour request gets an empty answer.
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};

// The receive window with a UDP text link for the sdrUNO plug-in on the
// loopback interface and an input popup of one device and "Streaming".
class ReceiveWindowLinksTest : public ::testing::Test {
protected:
    ReceiveWindowLinksTest()
    {
        // One device is listed before the open step, so the input popup holds that device and
        // "Streaming" once the listing arrives.
        setDevices(engine, {{"Built-in Microphone", 1, 0}});
        window.openStep();
        EXPECT_TRUE(waitFor([&] { return !window.soundDevices().devices.empty(); }));
        services.settings.links.controlType = rv::kSdrUnoPlugin;
        services.settings.links.useLoopback = true;
        for (int64_t *port : {&links().sdrUnoListenPort, &links().sdrUnoSendPort, &links().satelliteReportPort,
                              &links().audioListenerPort})
            *port = freeUdpPort();
    }

    rv::LinkSettings &links() { return services.settings.links; }

    // The members are built in this order and destroyed in reverse, so the dialog layer, engine
    // and services exist for the whole life of the window.
    DismissingDialogs dialogs;
    RecordingEngine engine;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
};
} // namespace

TEST_F(ReceiveWindowLinksTest, ReportsOfTheRadioProgramReachTheWindow)
{
    services.settings.satellite.rangeCorrection = true;
    chooseCommand(window, "ControlStart", 0);
    window.openReceiverLink();
    FakeUdpProgram plugin(0);
    // The explicit length of 11 keeps the trailing NUL of the ten-character text, which the plain
    // const char * constructor would drop.
    plugin.sendTo(links().sdrUnoListenPort, QByteArray("vrxcount:3\0", 11));
    plugin.sendTo(links().satelliteReportPort, "satdistkm:001234 045.5 -33.25 151.125 850.9 1700000000");
    ASSERT_TRUE(waitFor([&] { return !engine.callsNamed("SetAptSatelliteRange").isEmpty(); }));
    // The range reaches the engine once, as 1234 from the "001234" field.
    EXPECT_EQ(engine.callsNamed("SetAptSatelliteRange"), QStringList{"SetAptSatelliteRange(1234)"});
    // vrxcount:3 turns "Streaming" into three numbered entries, so one device plus three gives a
    // count of 4.
    ASSERT_TRUE(waitFor([&] { return control<QComboBox>(window, "soundInputPopup")->count() == 4; }));
    EXPECT_EQ(rows(*control<QComboBox>(window, "soundInputPopup")),
              (QStringList{"Built-in Microphone", "Streaming 0", "Streaming 1", "Streaming 2"}));
}

TEST_F(ReceiveWindowLinksTest, AStreamRateReportedWhileStreamingReachesTheEngine)
{
    window.openReceiverLink();
    // Index 1 is "Streaming", because the single device stands at 0.
    control<QComboBox>(window, "soundInputPopup")->setCurrentIndex(1); // "Streaming"
    engine.clearCalls();
    FakeUdpProgram plugin(0);
    plugin.sendTo(links().sdrUnoListenPort, QByteArray("streamrate:96000\0", 17));
    // The engine receives the streaming status with the reported rate of 96000.
    ASSERT_TRUE(waitFor([&] { return !engine.callsNamed("SetAudioStreamingStatus").isEmpty(); }));
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus"), QStringList{"SetAudioStreamingStatus(1, 96000)"});
}

// Tuning goes to the virtual receiver of the streaming input chosen.
TEST_F(ReceiveWindowLinksTest, TuningSendsThePrefixedTexts)
{
    // This peer listens on the port the window sends to, so it collects each text the window
    // sends.
    FakeUdpProgram plugin(links().sdrUnoSendPort);
    ASSERT_TRUE(plugin.bound);
    window.openReceiverLink();
    window.openAudioStream();
    FakeUdpProgram reporter(0);
    reporter.sendTo(links().sdrUnoListenPort, QByteArray("vrxcount:2\0", 11));
    QComboBox *inputs = control<QComboBox>(window, "soundInputPopup");
    // vrxcount:2 gives one device plus "Streaming 0" and "Streaming 1", so the popup holds 3 rows.
    ASSERT_TRUE(waitFor([&] { return inputs->count() == 3; }));
    inputs->setCurrentIndex(2); // "Streaming 1"
    window.tuneReceiver(8680.1);
    // The mode text is the last one sent, so its arrival means the frequency text has come too.
    ASSERT_TRUE(waitFor([&] { return plugin.received.contains(QByteArray("01mode:3\0", 9)); }));
    // For 8680.1 the frequency goes out as 8680100, and both texts carry the "01" prefix of
    // "Streaming 1".
    EXPECT_EQ(plugin.received.mid(plugin.received.size() - 2),
              (QByteArrayList{QByteArray("01ofreq:8680100\0", 16), QByteArray("01mode:3\0", 9)}));
    EXPECT_EQ(engine.callsNamed("CreateUdpAudioListener"),
              QStringList{QStringLiteral("CreateUdpAudioListener(%1, 1)").arg(links().audioListenerPort)});
}

// A second copy of the program (or any other) holds the stream's port: the
// window says so instead of waiting in silence for audio that cannot come.
TEST_F(ReceiveWindowLinksTest, AStreamPortThatCannotBeOpenedIsShown)
{
    dialogs.messages.clear();                  // those of the open step
    engine.setValue("udpListenerResult", -98); // EADDRINUSE
    window.openAudioStream();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QString::number(links().audioListenerPort)));

    dialogs.messages.clear();
    engine.setValue("udpListenerResult", 0);
    // The second call shows no message, so a message follows each failing result and is not a
    // one-time state of the window.
    window.openAudioStream();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The status tick of satellite mode presses Start and, on the way down,
// Save and Stop, by the elevations the radio program reports.
TEST_F(ReceiveWindowLinksTest, SatelliteStartsAndStopsByReportedElevation)
{
    services.settings.satellite.startElevation = 5;
    services.settings.satellite.stopElevation = 3;
    services.settings.satellite.rangeCorrection = true;
    services.settings.receive.faxType = rv::kFaxTypeSatellite;
    control<QCheckBox>(window, "autoModeBox")->setChecked(true);
    control<QCheckBox>(window, "autoSaveBox")->setChecked(true);
    window.openReceiverLink();
    FakeUdpProgram plugin(0);
    QStringList perTick;
    // With Start at 5 and Stop at 3, 4.9 does nothing and 5.0 starts. Then 3.0, at the stop level,
    // does nothing, and 2.9, below it, stops.
    for (const char *elevation : {"4.9", "5.0", "3.0", "2.9"}) {
        engine.clearCalls();
        plugin.sendTo(links().satelliteReportPort, QByteArray("satdistkm:002000 ") + elevation + " 0 0 850 0");
        // The range call shows the report was handled before the status tick reads the elevation.
        ASSERT_TRUE(waitFor([&] { return !engine.callsNamed("SetAptSatelliteRange").isEmpty(); })) << elevation;
        runOut(window, "statusTimer");
        // Each tick adds one entry, empty when neither Start nor Stop ran.
        perTick << (engine.callsNamed("DoFaxStart") + engine.callsNamed("DoFaxStop")).join('+');
    }
    EXPECT_EQ(perTick, (QStringList{"", "DoFaxStart()", "", "DoFaxStop()"}));
    EXPECT_FALSE(window.receptionStarted());
}
