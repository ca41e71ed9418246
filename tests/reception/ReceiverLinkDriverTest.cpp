#include "FakePeers.h"
#include "LogCapture.h"
#include "RecordingEngine.h"

#include "base/settings/LinkSettings.h"
#include "receivers/ELadFdmSw2Link.h"
#include "receivers/SdrSharpNetRemoteLink.h"
#include "reception/ReceiverLinkDriver.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {
// The driver with its UDP link made, broadcasting to an injected loopback
// address, and the diagnostic lines collected.
class LinkDriverTest : public ::testing::Test {
protected:
    LinkDriverTest() : driver(settings, engine.client, [] { return QHostAddress("127.0.0.2"); })
    {
        settings.sdrUnoListenPort = freeUdpPort();
        settings.sdrUnoSendPort = freeUdpPort();
        settings.satelliteReportPort = freeUdpPort();
        settings.audioListenerPort = freeUdpPort();
    }

    QString port(int64_t number) const { return QString::number(number); }

    QStringList sentToEngine() const { return engine.callsNamed("SendUdpCommand"); }

    RecordingEngine engine;
    LinkSettings settings;
    ReceiverLinkDriver driver;

    SdrDxUdpLink &udp() { return *driver.udpLink(); }
    ELadFdmSw2Link &elad() { return *driver.eladLink(); }
    SdrSharpNetRemoteLink &sdrSharp() { return *driver.sdrSharpLink(); }
    LogCapture log;
    QStringList &lines = log.lines;
};
} // namespace

TEST_F(LinkDriverTest, SdrUnoListensGreetsStartsTheAudioListenerAndClosesWithTheWindow)
{
    settings.controlType = rv::kSdrUnoPlugin;
    settings.useLoopback = true;
    FakeUdpProgram plugin(settings.sdrUnoSendPort);
    ASSERT_TRUE(plugin.bound);
    driver.openReceiverLink();
    driver.openAudioStream();

    EXPECT_EQ(udp().boundPort(), settings.sdrUnoListenPort);
    ASSERT_TRUE(plugin.waitForDatagrams(1));
    EXPECT_EQ(plugin.received[0], QByteArray("vrxct:0\0", 8));
    EXPECT_EQ(sentToEngine(), QStringList{"SendUdpCommand(vrxct:0, 8, " + port(settings.sdrUnoSendPort) + ")"});
    EXPECT_EQ(engine.callsNamed("CreateUdpAudioListener"),
              QStringList{"CreateUdpAudioListener(" + port(settings.audioListenerPort) + ", 1)"});
    EXPECT_TRUE(lines.contains("connect 0"));
    EXPECT_TRUE(lines.contains("Loopback: vrxct:0"));
    EXPECT_FALSE(elad().active);
    EXPECT_FALSE(sdrSharp().active);

    // The window's close: the audio listener closes, the stream is stopped
    // with the last text, and the UDP link lets its port go.
    engine.clearCalls();
    driver.closeForWindow(QStringLiteral("01staud:0"));
    ASSERT_TRUE(plugin.waitForDatagrams(2));
    EXPECT_EQ(plugin.received[1], QByteArray("01staud:0\0", 10));
    EXPECT_EQ(engine.calls().value(0), "CloseUdpAudioListener()");
    EXPECT_EQ(udp().boundPort(), 0);
    engine.clearCalls();
    driver.closeForWindow(QString());
    EXPECT_TRUE(sentToEngine().isEmpty()) << "nothing to say";
}

// The engine answers a listener it could not open with the negated error
// number; the driver turns that into words that name the port and the reason.
TEST_F(LinkDriverTest, AnAudioListenerThatCannotBeOpenedIsToldInWords)
{
    struct Case {
        int64_t control;
        double engineAnswer;
        const char *reason; // nullptr: nothing to tell
    };
    const Case cases[] = {
        {rv::kSdrUnoPlugin, 0, nullptr},
        {rv::kSdrUnoPlugin, -98, "Address already in use"},
        {rv::kSdrUnoPlugin, -13, "Permission denied"},
        {rv::kSdrUnoPlugin, -1, "the decoding engine refused it"},
        {rv::kSdrDxControl, -98, nullptr}, // no listener asked for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engineAnswer);
        settings.controlType = c.control;
        engine.setValue("udpListenerResult", c.engineAnswer);
        const QString told = driver.openAudioStream();
        if (!c.reason) {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            continue;
        }
        EXPECT_TRUE(told.contains(QStringLiteral("port %1 could not be opened").arg(settings.audioListenerPort)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.reason))) << told.toStdString();
    }
}

TEST_F(LinkDriverTest, WithoutLoopbackMessagesGoToTheBroadcastAddress)
{
    settings.controlType = rv::kSdrUnoPlugin;
    settings.useLoopback = false;
    FakeUdpProgram broadcastListener(settings.sdrUnoSendPort, QHostAddress("127.0.0.2"));
    ASSERT_TRUE(broadcastListener.bound);
    driver.openReceiverLink();
    ASSERT_TRUE(broadcastListener.waitForDatagrams(1));
    EXPECT_EQ(broadcastListener.received[0], QByteArray("vrxct:0\0", 8));
    EXPECT_TRUE(lines.contains("vrxct:0"));
}

TEST_F(LinkDriverTest, SdrDxTuningWithPrefixGoesToTheSendPort)
{
    settings.controlType = rv::kSdrDxControl;
    settings.useLoopback = true;
    FakeUdpProgram sdrDx(0);
    settings.sdrDxListenPort = freeUdpPort();
    settings.sdrDxSendPort = sdrDx.socket.localPort();
    const QString to = port(settings.sdrDxSendPort);
    driver.openReceiverLink();
    EXPECT_EQ(udp().boundPort(), settings.sdrDxListenPort);

    driver.setSdrDxFrequency(8680.1, "01");
    ASSERT_TRUE(sdrDx.waitForDatagrams(2));
    EXPECT_EQ(sdrDx.received, (QByteArrayList{QByteArray("01ofreq:8680100\0", 16), QByteArray("01mode:3\0", 9)}));
    EXPECT_EQ(
        sentToEngine(),
        (QStringList{"SendUdpCommand(01ofreq:8680100, 16, " + to + ")", "SendUdpCommand(01mode:3, 9, " + to + ")"}));
}

TEST_F(LinkDriverTest, SdrDxWithAPrivilegedReceivePortBindsNothing)
{
    settings.controlType = rv::kSdrDxControl;
    settings.useLoopback = true;
    settings.sdrDxSendPort = 50124;
    for (int64_t port : {1023, 0, 70000}) {
        settings.sdrDxListenPort = port;
        driver.openReceiverLink();
        EXPECT_EQ(udp().boundPort(), 0) << port;
    }
    EXPECT_TRUE(lines.filter("connect ").isEmpty());
    driver.setSdrDxFrequency(14100.0, "");
    EXPECT_EQ(sentToEngine(),
              (QStringList{"SendUdpCommand(ofreq:14100000, 15, 50124)", "SendUdpCommand(mode:3, 7, 50124)"}));
}

TEST_F(LinkDriverTest, NoTextLeavesForTheOtherChoices)
{
    settings.controlType = rv::kSdrUnoPlugin;
    ReceiverLinkDriver(settings, engine.client).sendSdrDxText("staud:1"); // no link is made yet

    for (int64_t type : {rv::kNoControl, rv::kEladSw2, rv::kSdrSharpNetRemote}) {
        settings.controlType = type;
        driver.sendSdrDxText("staud:1");
    }
    settings.controlType = rv::kNoControl;
    driver.openReceiverLink();
    driver.openAudioStream();
    driver.setSdrDxFrequency(14100.0, "00");
    EXPECT_TRUE(sentToEngine().isEmpty());
    EXPECT_TRUE(engine.callsNamed("CreateUdpAudioListener").isEmpty());
    EXPECT_FALSE(elad().active);
    EXPECT_FALSE(sdrSharp().active);
}

TEST_F(LinkDriverTest, EladChoiceConnectsAndTunesTheEladLink)
{
    settings.controlType = rv::kEladSw2;
    driver.openReceiverLink();
    EXPECT_EQ(elad().port, ELadFdmSw2Link::kPort);
    EXPECT_EQ(elad().address, "127.0.0.1");
    EXPECT_TRUE(elad().active);
    EXPECT_FALSE(sdrSharp().active);

    driver.setSdrDxFrequency(14100.0, "01");
    EXPECT_EQ(elad().sendBuf.mid(0, 3), (QByteArrayList{"CF0000014100000;", "FX0000014100000;", "MD003;"}));
    driver.sendSdrDxText("staud:1");
    EXPECT_TRUE(sentToEngine().isEmpty()) << "no UDP text with a TCP choice";
}

TEST_F(LinkDriverTest, SwitchingChoicesDeactivatesAndReinitialises)
{
    settings.controlAddress = "";
    settings.controlType = rv::kSdrSharpNetRemote;
    driver.openReceiverLink();
    SdrSharpNetRemoteLink *sdr = &sdrSharp();
    EXPECT_EQ(sdr->port, SdrSharpNetRemoteLink::kPort);
    EXPECT_EQ(sdr->address, "127.0.0.1") << "an empty control address means this computer";
    driver.setSdrDxFrequency(7880.0, "");
    EXPECT_EQ(sdr->sendBuf.size(), 2);

    settings.controlType = rv::kEladSw2;
    driver.openReceiverLink();
    EXPECT_FALSE(sdr->active);
    EXPECT_TRUE(elad().active);
    settings.controlType = rv::kSdrSharpNetRemote;
    driver.openReceiverLink();
    EXPECT_EQ(&sdrSharp(), sdr) << "the links are made once";
    EXPECT_TRUE(sdr->active);
    EXPECT_FALSE(elad().active);
}

TEST_F(LinkDriverTest, ClosingKeepsTheSecondListener)
{
    settings.controlType = rv::kSdrUnoPlugin;
    settings.useLoopback = true;
    std::vector<int64_t> counts;
    QObject::connect(&driver, &ReceiverLinkDriver::virtualReceiversReported, [&](int64_t n) { counts.push_back(n); });
    driver.openReceiverLink();
    udp().close();
    settings.controlType = rv::kNoControl;
    driver.openReceiverLink();
    EXPECT_EQ(udp().boundPort(), 0);
    FakeUdpProgram plugin(0);
    plugin.sendTo(settings.satelliteReportPort, "vrxcount:4");
    ASSERT_TRUE(waitFor([&] { return !counts.empty(); }));
    EXPECT_EQ(counts, std::vector<int64_t>{4});
}
