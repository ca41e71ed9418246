#include "Controls.h"
#include "FakePeers.h"
#include "RecordingEngine.h"
#include "SoundDeviceFixtures.h"

#include "TestServices.h"
#include "base/Dialogs.h"
#include "receive/ReceiveWindow.h"
#include "receivers/SdrDxUdpLink.h"
#include "reception/PositionTrailer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>

namespace {
// Answers every dialog at once, so that no step of the window blocks a test,
// and keeps the messages shown.
class DismissingDialogs : public rv::DialogLayer {
public:
    DismissingDialogs() { rv::SetDialogLayer(this); }
    ~DismissingDialogs() override { rv::SetDialogLayer(nullptr); }
    QStringList messages;
    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &) override { return {}; }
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
        setDevices(engine, {{"Built-in Microphone", 1, 0}});
        window.Event_Open();
        services.settings.links.controlType = rv::kSdrUnoPlugin;
        services.settings.links.useLoopback = true;
        for (int64_t *port : {&links().sdrUnoListenPort, &links().sdrUnoSendPort, &links().satelliteReportPort,
                              &links().audioListenerPort})
            *port = freeUdpPort();
    }

    rv::LinkSettings &links() { return services.settings.links; }

    DismissingDialogs dialogs;
    RecordingEngine engine;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
};
} // namespace

TEST_F(ReceiveWindowLinksTest, ReportsOfTheRadioProgramReachTheWindow)
{
    services.settings.satellite.rangeCorrection = true;
    window._ControlStart_Action(0);
    window.InitSdrDxInterface();
    FakeUdpProgram plugin(0);
    plugin.sendTo(links().sdrUnoListenPort, QByteArray("vrxcount:3\0", 11));
    plugin.sendTo(links().sdrUnoListenPort, QByteArray("streamrate:96000\0", 17));
    plugin.sendTo(links().satelliteReportPort, "satdistkm:001234 045.5 -33.25 151.125 850.9 1700000000");
    const rv::SatellitePosition &latest = window.satellite().latest();
    ASSERT_TRUE(waitUntil([&] { return latest.distance == 1234; }));
    EXPECT_EQ(rows(*control<QComboBox>(window, "soundInputPopup")),
              (QStringList{"Built-in Microphone", "Streaming 0", "Streaming 1", "Streaming 2"}));
    EXPECT_EQ(window.audioInput().audioStreamRate, 96000);
    const rv::SatellitePosition reported{1234, 45.5, -33.25, 151.125, 850, 1700000000};
    EXPECT_EQ(latest, reported);
    EXPECT_EQ(window.satellite().track(), std::vector<rv::SatellitePosition>{reported}) << "recorded while started";
    EXPECT_EQ(engine.callsNamed("SetAptSatelliteRange"), QStringList{"SetAptSatelliteRange(1234)"});
}

TEST_F(ReceiveWindowLinksTest, AStreamRateReportedWhileStreamingReachesTheEngine)
{
    window.InitSdrDxInterface();
    control<QComboBox>(window, "soundInputPopup")->setCurrentIndex(1); // "Streaming"
    ASSERT_TRUE(window.audioInput().isStreamingAudio);
    engine.clearCalls();
    FakeUdpProgram plugin(0);
    plugin.sendTo(links().sdrUnoListenPort, QByteArray("streamrate:96000\0", 17));
    ASSERT_TRUE(waitUntil([&] { return window.audioInput().audioStreamRate == 96000; }));
    EXPECT_EQ(engine.callsNamed("SetAudioStreamingStatus"), QStringList{"SetAudioStreamingStatus(1, 96000)"});
}

TEST_F(ReceiveWindowLinksTest, TuningSendsThePrefixedTexts)
{
    FakeUdpProgram plugin(links().sdrUnoSendPort);
    ASSERT_TRUE(plugin.bound);
    window.InitSdrDxInterface();
    window.InitAudioUDPInterface();
    window.audioInput().vrxChString = "01";
    window.SetSdrDxFreq(8680.1);
    ASSERT_TRUE(plugin.waitForDatagrams(3));
    EXPECT_EQ(
        plugin.received,
        (QByteArrayList{QByteArray("vrxct:0\0", 8), QByteArray("01ofreq:8680100\0", 16), QByteArray("01mode:3\0", 9)}));
    EXPECT_EQ(engine.callsNamed("CreateUdpAudioListener"),
              QStringList{QStringLiteral("CreateUdpAudioListener(%1, 1)").arg(links().audioListenerPort)});
}

// A second copy of the program (or any other) holds the stream's port: the
// window says so instead of waiting in silence for audio that cannot come.
TEST_F(ReceiveWindowLinksTest, AStreamPortThatCannotBeOpenedIsShown)
{
    dialogs.messages.clear();                  // those of the open step
    engine.setValue("udpListenerResult", -98); // EADDRINUSE
    window.InitAudioUDPInterface();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QString::number(links().audioListenerPort)));

    dialogs.messages.clear();
    engine.setValue("udpListenerResult", 0);
    window.InitAudioUDPInterface();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The status tick of satellite mode presses Start and, on the way down,
// Save and Stop.
TEST_F(ReceiveWindowLinksTest, SatelliteStartsAndStopsByElevation)
{
    services.settings.satellite.startElevation = 5;
    services.settings.satellite.stopElevation = 3;
    services.settings.receive.faxType = rv::kFaxTypeSatellite;
    control<QCheckBox>(window, "autoModeBox")->setChecked(true);
    control<QCheckBox>(window, "autoSaveBox")->setChecked(true);
    QStringList perTick;
    for (double elevation : {4.9, 5.0, 3.0, 2.9}) {
        engine.clearCalls();
        window.SetTheSatelliteDistance(2000, elevation, 0, 0, 850, 0);
        window.statusTick();
        perTick << (engine.callsNamed("DoFaxStart") + engine.callsNamed("DoFaxStop")).join('+');
    }
    EXPECT_EQ(perTick, (QStringList{"", "DoFaxStart()", "", "DoFaxStop()"}));
    EXPECT_EQ(window.satellite().autoStartState(), 0);
    EXPECT_FALSE(window.receptionStarted());
}

TEST_F(ReceiveWindowLinksTest, SavedSatelliteImageCarriesItsTrack)
{
    window._ControlStart_Action(0); // a fax reception: no satellite start
    window.SetTheSatelliteDistance(1, 1, 1, 1, 1, 1);
    ASSERT_EQ(window.satellite().track().size(), 1u);
    window.session().markSatelliteFaxStart();
    EXPECT_NEAR(window.satellite().receptionStart(), double(std::time(nullptr)), 2.0) << "true UTC seconds";
    EXPECT_TRUE(window.satellite().track().empty());

    window.SetTheSatelliteDistance(1500, 20.5, 50.25, 8.5, 840, 1700000001);
    window.SetTheSatelliteDistance(1400, 25.5, 49.25, 8.0, 840, 1700000002);

    QTemporaryDir dir;
    const QString path = dir.filePath("2026-12-12-151500.png");
    {
        QFile image(path);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("PNG image data");
    }
    ASSERT_TRUE(window.session().appendSatelliteTrack(path));
    const auto trailer = rv::readPositionTrailer(path).trailer;
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->startTime, uint32_t(window.satellite().receptionStart()));
    EXPECT_EQ(trailer->positions,
              (std::vector<rv::SatellitePosition>{{1500, 20.5, 50.25, 8.5, 840, 1700000001},
                                                  {1400, 25.5, 49.25, 8.0, 840, 1700000002}}));

    const QString unsaved = dir.filePath("unsaved.png");
    EXPECT_FALSE(window.session().appendSatelliteTrack(unsaved));
    EXPECT_FALSE(QFile::exists(unsaved));
}
