/*
 * Drives the receiver link driver against a recording engine, fake UDP and TCP programs, and
 * captured log lines. Each test picks a control type, opens links, tunes or sends text, and then
 * checks several things: which UDP ports are held, the datagrams the fakes received, the
 * SendUdpCommand calls the engine recorded, and the diagnostic lines. UDP texts travel with a
 * trailing NUL, so the length passed to the engine is the character count plus one. Other tests
 * cover switching between control types, which reuses TCP connections made earlier, and closing,
 * which leaves the satellite report listener bound.
 */
#include "FakePeers.h"
#include "LogCapture.h"
#include "RecordingEngine.h"

#include "base/settings/LinkSettings.h"
#include "reception/ReceiverLinkDriver.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace rv;
using namespace std::chrono_literals;

namespace {
// Whether something on this computer holds the UDP port on 127.0.0.1.
bool held(int64_t port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress::LocalHost, quint16(port));
}

// The driver, broadcasting to an injected loopback address and reaching the
// ELAD and SDR# programs at fake ones that it sends to at once, and the
// diagnostic lines collected.
class LinkDriverTest : public ::testing::Test {
protected:
    // The engine, settings and both fake TCP programs are declared before the driver, so they
    // exist when it is built; peers() reads the fakes' ports. The ports are filled in afterwards,
    // and the tests keep changing settings after construction and expect the driver to act on the
    // new values.
    LinkDriverTest() : driver(settings, engine.client, peers())
    {
        settings.sdrUnoListenPort = freeUdpPort();
        settings.sdrUnoSendPort = freeUdpPort();
        settings.satelliteReportPort = freeUdpPort();
        settings.audioListenerPort = freeUdpPort();
    }

    QString port(int64_t number) const { return QString::number(number); }

    ReceiverLinkPeers peers() const
    {
        ReceiverLinkPeers peers;
        peers.broadcastAddress = [] { return QHostAddress("127.0.0.2"); };
        peers.eladPort = eladProgram.port();
        peers.sdrSharpPort = sdrSharpProgram.port();
        // An hour-long poll keeps periodic traffic out of each test, and a 5 ms send pace lets
        // tuning text arrive within the waits.
        peers.tcpPace = {.poll = 1h, .send = 5ms};
        return peers;
    }

    // Neither TCP receiver program has been reached.
    bool noTcpProgramReached() const { return !eladProgram.connection && !sdrSharpProgram.connection; }

    QStringList sentToEngine() const { return engine.callsNamed("SendUdpCommand"); }

    RecordingEngine engine;
    LinkSettings settings;
    FakeTcpProgram eladProgram;
    FakeTcpProgram sdrSharpProgram;
    ReceiverLinkDriver driver;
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

    EXPECT_TRUE(held(settings.sdrUnoListenPort));
    ASSERT_TRUE(plugin.waitForDatagrams(1));
    // "vrxct:0" is 7 characters plus the NUL, giving the 8 bytes both in the datagram and in the
    // engine call.
    EXPECT_EQ(plugin.received[0], QByteArray("vrxct:0\0", 8));
    EXPECT_EQ(sentToEngine(), QStringList{"SendUdpCommand(vrxct:0, 8, " + port(settings.sdrUnoSendPort) + ")"});
    EXPECT_EQ(engine.callsNamed("CreateUdpAudioListener"),
              QStringList{"CreateUdpAudioListener(" + port(settings.audioListenerPort) + ", 1)"});
    EXPECT_TRUE(lines.contains("connect 0"));
    EXPECT_TRUE(lines.contains("Loopback: vrxct:0"));
    EXPECT_TRUE(noTcpProgramReached());

    // The window's close: the audio listener closes, the stream is stopped
    // with the last text, and the UDP link lets its port go.
    engine.clearCalls();
    // The closing text is sent before the UDP link releases its listen port.
    driver.closeForWindow(QStringLiteral("01staud:0"));
    ASSERT_TRUE(plugin.waitForDatagrams(2));
    EXPECT_EQ(plugin.received[1], QByteArray("01staud:0\0", 10));
    EXPECT_EQ(engine.calls().value(0), "CloseUdpAudioListener()");
    EXPECT_FALSE(held(settings.sdrUnoListenPort));
    engine.clearCalls();
    // An empty closing text sends nothing.
    driver.closeForWindow(QString());
    EXPECT_TRUE(sentToEngine().isEmpty()) << "nothing to say";
}

// The engine answers a listener it could not open with the negated error
// number; the driver turns that into words that name the port and the reason.
TEST_F(LinkDriverTest, AnAudioListenerThatCannotBeOpenedIsToldInWords)
{
    // Each case gives the engine's answer to opening the listener and the reason expected in the
    // text. -1 gets the generic refusal wording. The last case chooses a control that asks for no
    // listener, so even an error answer is not told.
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
        // The engine answer is set before every open, so each case sees only its own result.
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
    // Bound at the broadcast address and the send port, this fake is where non-loopback messages
    // land.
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
    // Port 0 lets the system pick a free port, which then becomes the driver's send port.
    FakeUdpProgram sdrDx(0);
    settings.sdrDxListenPort = freeUdpPort();
    settings.sdrDxSendPort = sdrDx.socket.localPort();
    const QString to = port(settings.sdrDxSendPort);
    driver.openReceiverLink();
    EXPECT_TRUE(held(settings.sdrDxListenPort));

    // 8680.1 becomes 8680100 in the ofreq text. With the "01" prefix that is 15 characters plus
    // the NUL, giving 16 bytes; "01mode:3" plus the NUL gives 9.
    driver.tuneReceiver(8680.1, "01");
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
    // 1023, 0 and 70000 all fall outside what the driver accepts as a listen port, so no "connect
    // " line is logged. The send port is still used.
    for (int64_t port : {1023, 0, 70000}) {
        settings.sdrDxListenPort = port;
        driver.openReceiverLink();
    }
    EXPECT_TRUE(lines.filter("connect ").isEmpty()) << "no listener bound";
    // With an empty prefix, "ofreq:14100000" is 14 characters plus the NUL, giving 15 bytes.
    driver.tuneReceiver(14100.0, "");
    EXPECT_EQ(sentToEngine(),
              (QStringList{"SendUdpCommand(ofreq:14100000, 15, 50124)", "SendUdpCommand(mode:3, 7, 50124)"}));
}

TEST_F(LinkDriverTest, NoTextLeavesForTheOtherChoices)
{
    settings.controlType = rv::kSdrUnoPlugin;
    // This driver is built without test peers and has opened no link, so its text is expected to
    // go nowhere.
    ReceiverLinkDriver(settings, engine.client).sendSdrDxText("staud:1"); // no link is made yet

    for (int64_t type : {rv::kNoControl, rv::kEladSw2, rv::kSdrSharpNetRemote}) {
        settings.controlType = type;
        driver.sendSdrDxText("staud:1");
    }
    settings.controlType = rv::kNoControl;
    driver.openReceiverLink();
    driver.openAudioStream();
    driver.tuneReceiver(14100.0, "00");
    EXPECT_TRUE(sentToEngine().isEmpty());
    EXPECT_TRUE(engine.callsNamed("CreateUdpAudioListener").isEmpty());
    // Leaves time for any delayed TCP connection before checking that none was made.
    runEventsFor(100);
    EXPECT_TRUE(noTcpProgramReached());
}

TEST_F(LinkDriverTest, EladChoiceConnectsAndTunesTheEladLink)
{
    settings.controlType = rv::kEladSw2;
    driver.openReceiverLink();
    ASSERT_TRUE(eladProgram.waitForConnection()) << "on this computer when no control address is set";

    driver.tuneReceiver(14100.0, "01");
    // 14100.0 becomes 14100000, zero-padded to 11 digits for both CF and FX. The "01" prefix does
    // not appear in the TCP text.
    EXPECT_TRUE(eladProgram.waitForBytes("CF0000014100000;FX0000014100000;MD003;"));
    driver.sendSdrDxText("staud:1");
    EXPECT_TRUE(sentToEngine().isEmpty()) << "no UDP text with a TCP choice";
    EXPECT_FALSE(sdrSharpProgram.connection);
}

// A link no longer chosen stops tuning its program; chosen again, it tunes
// it over the connection it kept.
TEST_F(LinkDriverTest, SwitchingChoicesDeactivatesAndReinitialises)
{
    // 7880.0 appears as 00007880000, the same 11-digit padding.
    const QByteArray sdrSharpTuning = R"({"Command": "Set", "Method": "Frequency", "Value": 00007880000})"
                                      R"({"Command": "Set", "Method": "DetectorType", "Value":"USB"})";
    settings.controlAddress = "";
    settings.controlType = rv::kSdrSharpNetRemote;
    driver.openReceiverLink();
    ASSERT_TRUE(sdrSharpProgram.waitForConnection()) << "an empty control address means this computer";
    // The connection is kept so the last check can show the same socket was reused.
    QTcpSocket *sdrSharpConnection = sdrSharpProgram.connection;
    driver.tuneReceiver(7880.0, "");
    ASSERT_TRUE(sdrSharpProgram.waitForBytes(sdrSharpTuning));

    settings.controlType = rv::kEladSw2;
    driver.openReceiverLink();
    ASSERT_TRUE(eladProgram.waitForConnection());
    driver.tuneReceiver(7880.0, "");
    ASSERT_TRUE(eladProgram.waitForBytes("CF0000007880000;FX0000007880000;MD003;"));

    settings.controlType = rv::kSdrSharpNetRemote;
    driver.openReceiverLink();
    driver.tuneReceiver(7880.0, "");
    // The second tuning follows the first on the same connection.
    EXPECT_TRUE(sdrSharpProgram.waitForBytes(sdrSharpTuning + sdrSharpTuning));
    EXPECT_EQ(sdrSharpProgram.connection, sdrSharpConnection) << "the links are made once";
    // After the switch away, the ELAD fake received nothing more than its one tuning.
    EXPECT_EQ(eladProgram.received, "CF0000007880000;FX0000007880000;MD003;");
}

TEST_F(LinkDriverTest, ClosingKeepsTheSecondListener)
{
    settings.controlType = rv::kSdrUnoPlugin;
    settings.useLoopback = true;
    std::vector<int64_t> counts;
    // Collects every count that the driver reports through its signal.
    QObject::connect(&driver, &ReceiverLinkDriver::virtualReceiversReported, [&](int64_t n) { counts.push_back(n); });
    driver.openReceiverLink();
    // Switching to no control releases the listen port. The satellite report port stays bound, as
    // the datagram sent to it shows.
    settings.controlType = rv::kNoControl;
    driver.openReceiverLink();
    EXPECT_FALSE(held(settings.sdrUnoListenPort));
    FakeUdpProgram plugin(0);
    plugin.sendTo(settings.satelliteReportPort, "vrxcount:4");
    ASSERT_TRUE(waitFor([&] { return !counts.empty(); }));
    EXPECT_EQ(counts, std::vector<int64_t>{4});
}
