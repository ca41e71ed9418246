/*
 * Exercises `SdrDxUDPSocketClass` over real loopback sockets. The link listens on a main port and
 * on a fixed second port. It turns the datagrams it receives into `ReceiverLink` signals, and on
 * `Write` it sends bytes while handing a copy to `sentCopy`. The fixture injects the broadcast
 * address, collects every signal and copy, and binds only on 127.0.0.1. It also covers closing,
 * rebinding and bind failures on the fixed port 58283.
 */
#include "FakePeers.h"

#include "LogCapture.h"
#include "receivers/SdrDxUDPSocketClass.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {
// A fixed port: `connectOn` asserts a zero error code, so any test that connects fails if another
// program already holds it.
constexpr quint16 kMainPort = 58283;
constexpr quint16 kSecondPort = SdrDxUDPSocketClass::kSecondListenerPort;

// A link whose broadcast address is injected, with its reports collected.
class UdpLinkTest : public ::testing::Test {
protected:
    // The injected address is what `BroadcastAddress` reports once the link has connected (see the
    // last check of WithoutABoundListenerOnlyTheCopyIsHandedOn).
    UdpLinkTest() : link([] { return QHostAddress("127.0.0.2"); })
    {
        QObject::connect(&link, &ReceiverLink::streamRateReported,
                         [this](int64_t rate) { streamRates.push_back(rate); });
        QObject::connect(&link, &ReceiverLink::virtualReceiversReported,
                         [this](int64_t n) { receiverCounts.push_back(n); });
        QObject::connect(&link, &ReceiverLink::satellitePositionReported,
                         [this](const SatellitePosition &p) { positions.push_back(p); });
        // Each copy is recorded as hex bytes plus the port, so tests can compare it exactly with
        // what was written.
        link.sentCopy = [this](const QByteArray &bytes, int64_t port) {
            copies << QString("%1 to %2").arg(QString::fromLatin1(bytes.toHex()), QString::number(port));
        };
    }

    void connectOn(quint16 port)
    {
        link.port = port;
        link.listenOnLoopbackOnly = true;
        link.connect();
        // An ASSERT inside this helper returns only from the helper, so the calling test carries
        // on after a failed bind.
        ASSERT_EQ(link.LastErrorCode(), 0);
    }

    SdrDxUDPSocketClass link;
    std::vector<int64_t> streamRates;
    std::vector<int64_t> receiverCounts;
    std::vector<SatellitePosition> positions;
    QStringList copies; // what the link handed on, for the engine
};
} // namespace

TEST_F(UdpLinkTest, ReportsArriveOnBothListeners)
{
    connectOn(kMainPort);
    FakeUdpProgram radio(0);
    radio.sendTo(kMainPort, QByteArray("streamrate:48000\0", 17));
    radio.sendTo(kSecondPort, QByteArray("vrxcount:3\0", 11));
    // This report has no trailing NUL, and it is accepted all the same.
    radio.sendTo(kSecondPort, "satdistkm:001234 045.5 -33.25 151.125 850.9 1700000000");
    ASSERT_TRUE(waitUntil([&] { return !positions.empty(); }));
    EXPECT_EQ(streamRates, std::vector<int64_t>{48000});
    EXPECT_EQ(receiverCounts, std::vector<int64_t>{3});
    EXPECT_EQ(positions[0], (SatellitePosition{1234, 45.5, -33.25, 151.125, 850, 1700000000}));
}

TEST_F(UdpLinkTest, BadOrUnknownDatagramsAreIgnored)
{
    connectOn(kMainPort);
    LogCapture log;
    QStringList &lines = log.lines;
    FakeUdpProgram radio(0);
    radio.sendTo(kMainPort, "streamrate:99");
    radio.sendTo(kMainPort, "vrxcount:1000");
    radio.sendTo(kMainPort, "satdistkm:001234 145.5 -33.25 151.125 850.9 17");
    radio.sendTo(kMainPort, QByteArray("\0\xff\x01garbage", 10));
    radio.sendTo(kMainPort, "streamrate:44100");
    ASSERT_TRUE(waitUntil([&] { return !streamRates.empty(); }));
    EXPECT_EQ(streamRates, std::vector<int64_t>{44100});
    EXPECT_TRUE(receiverCounts.empty());
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(lines.size(), 5);
}

TEST_F(UdpLinkTest, SecondListenerKeepsReceivingAfterClose)
{
    connectOn(kMainPort);
    // `close` shuts only the main listener; the second listener keeps receiving.
    link.close();
    FakeUdpProgram radio(0);
    radio.sendTo(kSecondPort, "satdistkm:");
    ASSERT_TRUE(waitUntil([&] { return !positions.empty(); }));
    EXPECT_EQ(positions[0], (SatellitePosition{0, 0, 0, 0, 0, 0}));
    // `boundPort` follows the main listener and reads 0 once it is closed.
    EXPECT_EQ(link.boundPort(), 0) << "the main listener is closed";
}

TEST_F(UdpLinkTest, ReconnectingRebindsBothPorts)
{
    connectOn(kMainPort);
    // Connecting again while both ports are held must rebind them without an error.
    connectOn(kMainPort);
    EXPECT_EQ(link.boundPort(), kMainPort);
    FakeUdpProgram radio(0);
    radio.sendTo(kSecondPort, "vrxcount:2");
    ASSERT_TRUE(waitUntil([&] { return !receiverCounts.empty(); }));
}

TEST_F(UdpLinkTest, WriteSendsThroughTheListenerAndHandsOnACopy)
{
    connectOn(kMainPort);
    FakeUdpProgram radio(58284);
    ASSERT_TRUE(radio.bound);
    link.Write({"127.0.0.1", 58284, QByteArray("01ofreq:8680100\0", 16)});
    ASSERT_TRUE(radio.waitForDatagrams(1));
    EXPECT_EQ(radio.received[0], QByteArray("01ofreq:8680100\0", 16));
    // The copy carries the same bytes and destination port as the datagram actually sent.
    EXPECT_EQ(copies, QStringList{QString::fromLatin1(QByteArray("01ofreq:8680100\0", 16).toHex()) + " to 58284"});
}

TEST_F(UdpLinkTest, WithoutABoundListenerOnlyTheCopyIsHandedOn)
{
    FakeUdpProgram radio(58284);
    EXPECT_EQ(link.BroadcastAddress(), "");
    EXPECT_EQ(link.LastErrorCode(), 0);
    // Nothing is bound yet, so this write reaches no one, but its copy is still recorded. The
    // write after `close` below behaves the same way, which makes two copies in all.
    link.Write({"127.0.0.1", 58284, QByteArray("mode:3\0", 7)});
    connectOn(kMainPort);
    link.close();
    link.Write({"127.0.0.1", 58284, QByteArray("mode:3\0", 7)});
    runEventsFor(200);
    EXPECT_TRUE(radio.received.isEmpty());
    EXPECT_EQ(copies.size(), 2);
    // The broadcast address set at connect survives `close`.
    EXPECT_EQ(link.BroadcastAddress(), "127.0.0.2") << "the closed listener stays in place";
}

TEST_F(UdpLinkTest, LoopbackListenersAreUnreachableFromOtherAddresses)
{
    connectOn(kMainPort);
    QUdpSocket probe;
    EXPECT_FALSE(probe.bind(QHostAddress::LocalHost, kMainPort)) << "bound on 127.0.0.1";
    link.listenOnLoopbackOnly = false;
    link.connect();
    EXPECT_FALSE(probe.bind(QHostAddress::AnyIPv4, kMainPort));
    EXPECT_EQ(link.LastErrorCode(), 0);
}

TEST_F(UdpLinkTest, AFailedBindShowsInLastErrorCode)
{
    QUdpSocket occupant;
    // The occupant takes the port first, so the link's bind fails, leaving a nonzero error code
    // and `boundPort` at 0.
    ASSERT_TRUE(occupant.bind(QHostAddress::LocalHost, kMainPort));
    link.port = kMainPort;
    link.listenOnLoopbackOnly = true;
    link.connect();
    EXPECT_NE(link.LastErrorCode(), 0);
    EXPECT_EQ(link.boundPort(), 0);
}
