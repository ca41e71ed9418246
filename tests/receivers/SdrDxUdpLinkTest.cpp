/*
 * Runs the same scenarios against `SdrDxUdpLink`. Here ports come from `configure` and the copy
 * callback is passed to the constructor. Each fixture asks `freeUdpPort` for fresh main and second
 * ports, so the tests do not share a fixed port. On top of receiving, closing, rebinding and
 * sending, it checks that numbers outside 1–65535 are neither bound nor sent to. It also checks
 * that a backlog larger than `SdrDxUdpListener::kDatagramsPerTurn` is taken in several turns, and
 * that the event loop runs between them.
 */
#include "FakePeers.h"

#include "LogCapture.h"
#include "receivers/SdrDxUdpLink.h"
#include "receivers/SdrDxUdpListener.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <optional>

using namespace rv;

namespace {
// A link whose broadcast address is injected, with its reports collected.
class UdpLinkTest : public ::testing::Test {
protected:
    // The first callable supplies the address `sendAddress` reports; the second receives every
    // copy handed on for the engine.
    UdpLinkTest()
        : link([] { return QHostAddress("127.0.0.2"); },
               [this](const QByteArray &bytes, int64_t port) {
                   copies << QString("%1 to %2").arg(QString::fromLatin1(bytes.toHex()), QString::number(port));
               })
    {
        QObject::connect(&link, &ReceiverLink::streamRateReported,
                         [this](int64_t rate) { streamRates.push_back(rate); });
        QObject::connect(&link, &ReceiverLink::virtualReceiversReported,
                         [this](int64_t n) { receiverCounts.push_back(n); });
        QObject::connect(&link, &ReceiverLink::satellitePositionReported,
                         [this](const SatellitePosition &p) { positions.push_back(p); });
    }

    // Listens on `port` and the second port, on 127.0.0.1 alone unless told otherwise.
    void configureFor(int64_t port, int64_t secondPort, bool loopbackOnly = true)
    {
        // The empty QString is the second argument `configure` takes.
        link.configure({.listen = port, .second = secondPort, .loopbackOnly = loopbackOnly}, QString());
    }

    void connectOn(quint16 port, bool loopbackOnly = true)
    {
        configureFor(port, kSecondPort, loopbackOnly);
        link.connect();
        ASSERT_EQ(link.lastErrorCode(), 0);
    }

    // Members are built in declaration order, so both ports are picked before `link` is
    // constructed.
    const quint16 kMainPort = freeUdpPort();
    const quint16 kSecondPort = freeUdpPort();
    SdrDxUdpLink link;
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
    radio.sendTo(kSecondPort, "satdistkm:001234 045.5 -33.25 151.125 850.9 1700000000");
    ASSERT_TRUE(waitFor([&] { return !positions.empty(); }));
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
    ASSERT_TRUE(waitFor([&] { return !streamRates.empty(); }));
    EXPECT_EQ(streamRates, std::vector<int64_t>{44100});
    EXPECT_TRUE(receiverCounts.empty());
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(lines.size(), 5);
}

TEST_F(UdpLinkTest, SecondListenerKeepsReceivingAfterClose)
{
    connectOn(kMainPort);
    link.close();
    FakeUdpProgram radio(0);
    radio.sendTo(kSecondPort, "satdistkm:");
    ASSERT_TRUE(waitFor([&] { return !positions.empty(); }));
    EXPECT_EQ(positions[0], (SatellitePosition{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(link.boundPort(), 0) << "the main listener is closed";
}

TEST_F(UdpLinkTest, ReconnectingRebindsBothPorts)
{
    connectOn(kMainPort);
    connectOn(kMainPort);
    EXPECT_EQ(link.boundPort(), kMainPort);
    FakeUdpProgram radio(0);
    radio.sendTo(kSecondPort, "vrxcount:2");
    ASSERT_TRUE(waitFor([&] { return !receiverCounts.empty(); }));
}

TEST_F(UdpLinkTest, WriteSendsThroughTheListenerAndHandsOnACopy)
{
    connectOn(kMainPort);
    FakeUdpProgram radio(0);
    // The fake radio binds port 0, so the system picks its port, which is read back here.
    const quint16 radioPort = radio.socket.localPort();
    link.sendDatagram({"127.0.0.1", radioPort, QByteArray("01ofreq:8680100\0", 16)});
    ASSERT_TRUE(radio.waitForDatagrams(1));
    EXPECT_EQ(radio.received[0], QByteArray("01ofreq:8680100\0", 16));
    EXPECT_EQ(copies,
              QStringList{QString::fromLatin1(QByteArray("01ofreq:8680100\0", 16).toHex()) + " to " +
                          QString::number(radioPort)});
}

TEST_F(UdpLinkTest, WithoutABoundListenerOnlyTheCopyIsHandedOn)
{
    FakeUdpProgram radio(0);
    const quint16 radioPort = radio.socket.localPort();
    EXPECT_EQ(link.sendAddress(), "");
    EXPECT_EQ(link.lastErrorCode(), 0);
    link.sendDatagram({"127.0.0.1", radioPort, QByteArray("mode:3\0", 7)});
    connectOn(kMainPort);
    link.close();
    link.sendDatagram({"127.0.0.1", radioPort, QByteArray("mode:3\0", 7)});
    runEventsFor(200);
    EXPECT_TRUE(radio.received.isEmpty());
    EXPECT_EQ(copies.size(), 2);
    EXPECT_EQ(link.sendAddress(), "127.0.0.2") << "the closed listener stays in place";
}

TEST_F(UdpLinkTest, LoopbackListenersAreUnreachableFromOtherAddresses)
{
    connectOn(kMainPort);
    QUdpSocket probe;
    EXPECT_FALSE(probe.bind(QHostAddress::LocalHost, kMainPort)) << "bound on 127.0.0.1";
    // Reconnecting with `loopbackOnly` false must rebind on every IPv4 address, so the probe on
    // AnyIPv4 fails too.
    connectOn(kMainPort, false);
    EXPECT_FALSE(probe.bind(QHostAddress::AnyIPv4, kMainPort));
}

TEST_F(UdpLinkTest, AFailedBindShowsInLastErrorCode)
{
    QUdpSocket occupant;
    ASSERT_TRUE(occupant.bind(QHostAddress::LocalHost, kMainPort));
    configureFor(kMainPort, kSecondPort);
    link.connect();
    EXPECT_NE(link.lastErrorCode(), 0);
    EXPECT_EQ(link.boundPort(), 0);
}

// A number beyond 65535 once wrapped round to another port (70000 to 4464):
// such numbers, and those below 1, are no ports at all.
TEST_F(UdpLinkTest, NumbersOutsideThePortRangeAreNeitherBoundNorSentTo)
{
    FakeUdpProgram radio(0);
    const quint16 radioPort = radio.socket.localPort();
    connectOn(kMainPort);
    // Each of these numbers wraps to the radio's own port, or to 0, if cut to 16 bits. For
    // example, port 40000 plus 65536 is 105536, whose low 16 bits are 40000 again.
    for (const int64_t port : {int64_t(radioPort) + 65536, int64_t(radioPort) - 65536, int64_t(0)})
        link.sendDatagram({"127.0.0.1", port, QByteArray("mode:3\0", 7)});
    runEventsFor(200);
    EXPECT_TRUE(radio.received.isEmpty());
    // Out-of-range ports are dropped before the copy callback, not only before the socket write.
    EXPECT_TRUE(copies.isEmpty()) << "nothing for the engine to send either";

    const quint16 freePort = freeUdpPort();
    // Both numbers wrap to `freePort` if cut to 16 bits, so a binding that wrapped them would
    // occupy it.
    configureFor(int64_t(freePort) + 65536, int64_t(freePort) + 2 * 65536);
    link.start();
    QUdpSocket probe;
    // The probe's successful bind proves no listener took the wrapped-round port.
    EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, freePort)) << "nothing listens on the wrapped-round port";
    EXPECT_EQ(link.boundPort(), 0);
}

TEST_F(UdpLinkTest, ABurstLargerThanOneTurnTakesIsTakenWhole)
{
    connectOn(kMainPort);
    FakeUdpProgram radio(0);
    // Three full turns plus five leave a remainder, so the listener needs at least four turns to
    // take the burst.
    const int burst = 3 * SdrDxUdpListener::kDatagramsPerTurn + 5;
    for (int i = 0; i < burst; ++i)
        radio.sendTo(kMainPort, QByteArray::number(i % 7).prepend("vrxcount:"));
    ASSERT_TRUE(waitFor([&] { return receiverCounts.size() == size_t(burst); }));
    // The values cycle 0–6, so the last report must be the last datagram's `(burst - 1) % 7`,
    // which shows none was lost at the end.
    EXPECT_EQ(receiverCounts.back(), (burst - 1) % 7);
}

// A radio program (or anyone on the network) sending reports faster than
// they are handled must not stop the event loop: the link takes a flood a
// share at a time and the loop runs its timers between the shares, however
// slowly the machine goes. A listener that drains its socket in one turn
// takes the whole flood before the timer armed at its first report fires.
TEST_F(UdpLinkTest, AFloodOfDatagramsLeavesTheEventLoopRunning)
{
    connectOn(kMainPort);
    const size_t flood = 3 * SdrDxUdpListener::kDatagramsPerTurn + 5;
    std::optional<size_t> takenWhenTheTimerFired;
    // `&link` is the receiver context, so this slot runs alongside the fixture's collector. On the
    // first report, it arms a zero-delay timer that records how many reports had arrived when the
    // loop next reached its timers.
    QObject::connect(&link, &ReceiverLink::virtualReceiversReported, &link, [&] {
        if (receiverCounts.size() == 1)
            QTimer::singleShot(0, &link, [&] { takenWhenTheTimerFired = receiverCounts.size(); });
    });
    FakeUdpProgram radio(0);
    // Every datagram is sent before the event loop runs, so the whole flood is already waiting on
    // the socket.
    for (size_t i = 0; i < flood; ++i) // all waiting before the loop runs
        radio.sendTo(kMainPort, "vrxcount:3");

    ASSERT_TRUE(waitFor([&] { return receiverCounts.size() == flood && takenWhenTheTimerFired; }));
    // Fewer than the whole flood when the timer fired means the listener yielded to the loop
    // between shares.
    EXPECT_LT(*takenWhenTheTimerFired, flood) << "the loop stood still until the flood was taken whole";
}
