#include "FakePeers.h"

#include "LogCapture.h"
#include "receivers/ELadFdmSw2Link.h"
#include "receivers/SdrSharpNetRemoteLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace rv;

namespace {
// A GS03 status reply: local oscillator, span offsets at characters 71,
// 82 and 93.
QByteArray statusReply(int64_t lo, int64_t minSpectrum, int64_t maxSpectrum)
{
    auto field = [](int64_t v) {
        const QByteArray digits = QByteArray::number(v < 0 ? -v : v).rightJustified(v < 0 ? 10 : 11, '0');
        return v < 0 ? '-' + digits : digits;
    };
    return "GS03" + QByteArray(66, 'x') + field(lo) + field(minSpectrum) + field(maxSpectrum) + ';';
}

template <class Link> void startLinkTo(Link &link, FakeTcpProgram &program)
{
    link.address = "127.0.0.1";
    link.port = program.port();
    link.connectToProgram();
    link.init();
    ASSERT_TRUE(program.waitForConnection());
    ASSERT_TRUE(waitFor([&] { return link.socketState() == QAbstractSocket::ConnectedState; }));
}

// Drains the queue by hand, one command per call as the send timer does.
template <class Link> void drain(Link &link)
{
    while (!link.sendBuf.isEmpty())
        link.sendQueuedCommand();
}
} // namespace

TEST(ELadFdmSw2, FirstTuningMovesTheLocalOscillatorThenRepeatsNothing)
{
    ELadFdmSw2Link elad;
    elad.init();
    elad.sendFrequency(14100.0);
    elad.sendMode(3);
    EXPECT_EQ(elad.sendBuf, (QByteArrayList{"CF0000014100000;", "FX0000014100000;", "MD003;"}));
    EXPECT_EQ(elad.loFreq, 14100000);
    EXPECT_EQ(elad.minFreq, 14100000);
    EXPECT_EQ(elad.maxFreq, 14100000);
    EXPECT_EQ(elad.currentFreq, 14100000);

    elad.sendBuf.clear();
    elad.sendFrequency(14100.0);
    elad.sendMode(3);
    EXPECT_EQ(elad.sendBuf, QByteArrayList{"MD003;"});
}

TEST(ELadFdmSw2, StatusReplySetsTheTuningWindowWithItsMargin)
{
    ELadFdmSw2Link elad;
    elad.init();
    const int64_t lo = 7000000, a = -90000, b = 90000;
    elad.readReplyText(statusReply(lo, a, b).left(10));
    elad.readReplyText(statusReply(lo, a, b).mid(10));
    EXPECT_EQ(elad.minFreq, lo + a + 3000);
    EXPECT_EQ(elad.maxFreq, lo + b - 3000);

    elad.sendFrequency((lo + a + 3000) / 1000.0);
    elad.sendFrequency((lo + b - 3000) / 1000.0);
    EXPECT_EQ(elad.sendBuf, (QByteArrayList{"FX0000006913000;", "FX0000007087000;"}));

    elad.sendBuf.clear();
    elad.sendFrequency((lo + b - 2999) / 1000.0);
    EXPECT_EQ(elad.sendBuf, (QByteArrayList{"CF0000007087001;", "FX0000007087001;"}));
    EXPECT_EQ(elad.minFreq, 7087001 + a) << "no margin until the next status reply";
    EXPECT_EQ(elad.maxFreq, 7087001 + b);
}

TEST(ELadFdmSw2, FrequencyReplyAndSnappedConversion)
{
    ELadFdmSw2Link elad;
    elad.init();
    elad.readReplyText("FX0000016408100;");
    EXPECT_EQ(elad.currentFreq, 16408100);
    elad.sendFrequency(16408.1);
    EXPECT_TRUE(elad.sendBuf.isEmpty()) << "16408.1 kHz is 16408100 Hz, the frequency already tuned";
    elad.sendFrequency(14099.9999);
    EXPECT_EQ(elad.sendBuf.last(), "FX0000014099999;");
}

TEST(ELadFdmSw2, RepliesSplitJoinedOrMangled)
{
    ELadFdmSw2Link elad;
    elad.init();
    elad.readReplyText("FX0000000001000;FX0000000002000;\r\nFX0000000003000;");
    EXPECT_EQ(elad.currentFreq, 2000) << "a reply after a line break no longer begins FX";
    elad.readReplyText("FX;");
    EXPECT_EQ(elad.currentFreq, 0);
    elad.readReplyText("GS03short;");
    EXPECT_EQ(elad.loFreq, 0);
    EXPECT_EQ(elad.minFreq, 3000);
}

TEST(ELadFdmSw2, ReceiveBufferIsBounded)
{
    ELadFdmSw2Link elad;
    elad.init();
    const QByteArray flood(ELadFdmSw2Link::kMaxReplyLength * 3, '7');
    elad.readReplyText("FX00" + flood);
    EXPECT_LE(elad.recBuf.size(), ELadFdmSw2Link::kMaxReplyLength);
    elad.readReplyText(flood + ";");
    EXPECT_EQ(elad.currentFreq, 0) << "an overlong reply is dropped whole";
    elad.readReplyText("FX0000000005000;");
    EXPECT_EQ(elad.currentFreq, 5000) << "the next reply is read again";
}

TEST(ELadFdmSw2, ModeDigitsAndPoll)
{
    ELadFdmSw2Link elad;
    elad.init();
    for (int64_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1})
        elad.sendMode(mode);
    elad.pollReceiver();
    EXPECT_EQ(elad.sendBuf,
              (QByteArrayList{"MD005;", "MD009;", "MD006;", "MD003;", "MD004;", "MD001;", "MD002;", "MD008;", "MD004;",
                              "MD003;", "MD000;", "MD000;", "GS03;", "FX00;"}));
}

TEST(ELadFdmSw2, InactiveLinkQueuesSendsAndParsesNothing)
{
    ELadFdmSw2Link elad;
    elad.init();
    elad.sendCommand("KEEP");
    elad.active = false;
    elad.sendFrequency(14100.0);
    elad.sendMode(3);
    elad.pollReceiver();
    elad.sendQueuedCommand();
    EXPECT_EQ(elad.sendBuf, QByteArrayList{"KEEP;"});
    EXPECT_EQ(elad.currentFreq, 14100000) << "the requested frequency is still noted";
}

TEST(ELadFdmSw2, TalksToAFakeServerOneCommandPerTick)
{
    FakeTcpProgram program;
    ELadFdmSw2Link elad;
    startLinkTo(elad, program);
    elad.init(); // a repeated init makes no second pair of timers
    elad.sendFrequency(14100.0);
    elad.sendMode(3);
    EXPECT_TRUE(program.waitForBytes("CF0000014100000;FX0000014100000;MD003;"));

    program.reply(statusReply(14000000, -96000, 96000) + "FX0000014050000;");
    ASSERT_TRUE(waitFor([&] { return elad.currentFreq == 14050000; }));
    EXPECT_EQ(elad.maxFreq, 14093000);

    program.received.clear();
    ASSERT_TRUE(program.waitForBytes("GS03;FX00;", 10000)) << "the poll, once a second";
}

// A reply cut off when its connection ends is never completed by what the
// next connection sends, whether the receiver program closed the connection
// or the link moved to another one.
TEST(ELadFdmSw2, AReplyCutOffByItsConnectionIsNotCarriedIntoTheNext)
{
    for (const bool peerCloses : {true, false}) {
        FakeTcpProgram first;
        ELadFdmSw2Link elad;
        startLinkTo(elad, first);
        first.reply("FX00000999");
        if (peerCloses) {
            first.connection->disconnectFromHost();
            ASSERT_TRUE(waitFor([&] { return elad.socketState() == QAbstractSocket::UnconnectedState; }));
        } else {
            runEventsFor(200); // the cut reply arrives
        }
        FakeTcpProgram next;
        startLinkTo(elad, next);
        next.reply("FX0000014100000;");
        EXPECT_TRUE(waitFor([&] { return elad.currentFreq != 0; })) << peerCloses;
        EXPECT_EQ(elad.currentFreq, 14100000) << (peerCloses ? "the program closed" : "the link moved");
    }
}

TEST(ELadFdmSw2, SocketErrorsAreOnlyDiagnosed)
{
    LogCapture log;
    QStringList &lines = log.lines;
    ELadFdmSw2Link elad;
    FakeTcpProgram closed;
    const quint16 unusedPort = closed.port();
    closed.server.close();
    elad.address = "127.0.0.1";
    elad.port = unusedPort;
    elad.connectToProgram();
    elad.init();
    elad.sendFrequency(14100.0);
    const bool diagnosed = waitFor([&] { return lines.filter("Elad socket error ").size() == 1; });
    runEventsFor(300); // the send timer keeps ticking on an unconnected socket
    EXPECT_TRUE(diagnosed);
    EXPECT_TRUE(elad.active);
}

TEST(SdrSharpNetRemote, TuningAndDetectorCommandsByteForByte)
{
    SdrSharpNetRemoteLink sdr;
    sdr.init();
    sdr.sendFrequency(14100.0);
    sdr.sendMode(3);
    sdr.sendFrequency(14100.0);
    sdr.sendMode(4);
    sdr.sendMode(8);
    sdr.sendMode(10);
    sdr.sendMode(-1);
    sdr.pollReceiver();
    const QByteArray tune = R"({"Command": "Set", "Method": "Frequency", "Value": 00014100000})";
    EXPECT_EQ(sdr.sendBuf,
              (QByteArrayList{tune, R"({"Command": "Set", "Method": "DetectorType", "Value":"USB"})", tune,
                              R"({"Command": "Set", "Method": "DetectorType", "Value":"LSB"})",
                              R"({"Command": "Set", "Method": "DetectorType", "Value":"LSB"})",
                              R"({"Command": "Get", "Method": "Frequency"})"}));
    EXPECT_EQ(sdr.currentFreq, 14100000.0);
}

TEST(SdrSharpNetRemote, ConversionSnapsThenTruncates)
{
    SdrSharpNetRemoteLink sdr;
    sdr.init();
    sdr.sendFrequency(16408.1);
    sdr.sendFrequency(14099.9999);
    EXPECT_TRUE(sdr.sendBuf[0].contains("00016408100}"));
    EXPECT_TRUE(sdr.sendBuf[1].contains("00014099999}"));
}

TEST(SdrSharpNetRemote, FrequencyResultFromAFakeServer)
{
    FakeTcpProgram program;
    SdrSharpNetRemoteLink sdr;
    startLinkTo(sdr, program);
    sdr.sendFrequency(7880.0);
    EXPECT_TRUE(program.waitForBytes(R"({"Command": "Set", "Method": "Frequency", "Value": 00007880000})"));

    program.reply(
        R"({"Result":"OK","Method":"Frequency","Value":14100000}{"Result":"OK","Method":"Frequency","Value":5})");
    ASSERT_TRUE(waitFor([&] { return sdr.currentFreq == 14100000.0; })) << "the first result counts";

    program.reply(R"({"Result":"OK","Method":"Frequency","Value":"abc"})");
    ASSERT_TRUE(waitFor([&] { return sdr.currentFreq == 0.0; }));

    sdr.active = false;
    program.reply(R"({"Result":"OK","Method":"Frequency","Value":9000})");
    runEventsFor(200);
    EXPECT_EQ(sdr.currentFreq, 0.0) << "an inactive link drops what it reads";
}

TEST(TcpReceiverLink, ReconnectKeepsAnOpenConnectionToTheSamePlace)
{
    FakeTcpProgram program;
    SdrSharpNetRemoteLink sdr;
    startLinkTo(sdr, program);
    QTcpSocket *first = program.connection;
    sdr.connectToProgram();
    runEventsFor(200);
    EXPECT_EQ(program.connection, first);
    EXPECT_EQ(sdr.socketState(), QAbstractSocket::ConnectedState);

    FakeTcpProgram other;
    sdr.port = other.port();
    sdr.connectToProgram();
    EXPECT_TRUE(other.waitForConnection()) << "a new address or port makes a new connection";
}

TEST(ReconnectBackoff, WaitsDoubleUpToTheLongestAndStartOverAfterAReset)
{
    using std::chrono::milliseconds;
    struct Case {
        milliseconds first, longest;
        std::vector<int> waits;
    };
    const Case cases[] = {
        {milliseconds(1000), milliseconds(30000), {1000, 2000, 4000, 8000, 16000, 30000, 30000}},
        {milliseconds(50), milliseconds(400), {50, 100, 200, 400, 400}},
        {milliseconds(500), milliseconds(100), {500, 500}}, // a longest below the first is the first
    };
    for (const Case &c : cases) {
        ReconnectBackoff backoff(c.first, c.longest);
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(backoff.atFirst());
            std::vector<int> waits;
            for (size_t i = 0; i < c.waits.size(); ++i)
                waits.push_back(int(backoff.next().count()));
            EXPECT_EQ(waits, c.waits) << "round " << round;
            backoff.reset();
        }
    }
}

namespace {
using namespace std::chrono_literals;

// The two TCP links, each with what tune(kHz) then setMode(3) put on the wire.
struct TcpLinkKind {
    const char *name;
    std::function<std::unique_ptr<TcpReceiverLink>()> make;
    std::function<QByteArray(int64_t hz)> tuning;
};

const std::vector<TcpLinkKind> &tcpLinkKinds()
{
    static const std::vector<TcpLinkKind> kinds{
        {"Elad", [] { return std::make_unique<ELadFdmSw2Link>(); },
         [](int64_t hz) {
             const QByteArray digits = QByteArray::number(hz).rightJustified(11, '0');
             return "CF00" + digits + ";FX00" + digits + ";MD003;";
         }},
        {"Sdr#", [] { return std::make_unique<SdrSharpNetRemoteLink>(); },
         [](int64_t hz) {
             return R"({"Command": "Set", "Method": "Frequency", "Value": )" +
                 QByteArray::number(hz).rightJustified(11, '0') +
                 R"(}{"Command": "Set", "Method": "DetectorType", "Value":"USB"})";
         }},
    };
    return kinds;
}

// A link chosen as the receive window chooses it, with short waits between
// attempts so that the tests need not wait a second for each.
std::unique_ptr<TcpReceiverLink> chosenLink(const TcpLinkKind &kind, quint16 port)
{
    auto link = kind.make();
    link->retryWaits = ReconnectBackoff(50ms, 400ms);
    link->address = "127.0.0.1";
    link->port = port;
    link->start();
    return link;
}

void tune(ReceiverLink &link, double kHz)
{
    link.tune(kHz);
    link.setMode(3);
}

bool waitForLine(const QStringList &lines, const QString &text)
{
    return waitFor([&] { return !lines.filter(text).isEmpty(); });
}
} // namespace

// The receiver program is started after the link was chosen: the link keeps
// trying, each wait twice the one before up to the longest, reaches it when
// it comes and sends it the tuning asked in the meantime.
TEST(TcpReceiverLink, AReceiverProgramStartedLaterIsReachedAndTuned)
{
    for (const TcpLinkKind &kind : tcpLinkKinds()) {
        SCOPED_TRACE(kind.name);
        LogCapture log;
        const quint16 port = FakeTcpProgram().port(); // free, and nothing listens there now
        auto link = chosenLink(kind, port);
        tune(*link, 14100.0);
        ASSERT_TRUE(waitForLine(log.lines, "trying again in 400 ms"));
        const QStringList waits = log.lines.filter(" link finds no receiver program at 127.0.0.1:");
        ASSERT_GE(waits.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(waits[i].endsWith(QStringLiteral("trying again in %1 ms").arg(50 << i)))
                << waits[i].toStdString();

        FakeTcpProgram program(port);
        ASSERT_TRUE(program.waitForConnection());
        EXPECT_TRUE(waitFor([&] { return program.received.contains(kind.tuning(14100000)); }));
        EXPECT_TRUE(
            waitForLine(log.lines, QStringLiteral("%1 link connected to 127.0.0.1:%2").arg(kind.name).arg(port)));
    }
}

// The receiver program ends and starts again: the log says the link lost it,
// the link reaches the new one, tunes it back to the last tuning asked and
// carries the next tuning too.
TEST(TcpReceiverLink, AReceiverProgramThatRestartsIsReachedAgainAndTunedBack)
{
    for (const TcpLinkKind &kind : tcpLinkKinds()) {
        SCOPED_TRACE(kind.name);
        LogCapture log;
        auto first = std::make_unique<FakeTcpProgram>();
        const quint16 port = first->port();
        auto link = chosenLink(kind, port);
        ASSERT_TRUE(first->waitForConnection());
        tune(*link, 14100.0);
        ASSERT_TRUE(waitFor([&] { return first->received.contains(kind.tuning(14100000)); }));

        first->server.close();
        first->connection->disconnectFromHost();
        ASSERT_TRUE(waitForLine(
            log.lines, QStringLiteral("%1 link lost its connection to 127.0.0.1:%2").arg(kind.name).arg(port)));
        first.reset();

        FakeTcpProgram second(port);
        ASSERT_TRUE(second.waitForConnection());
        EXPECT_TRUE(waitFor([&] { return second.received.contains(kind.tuning(14100000)); })) << "tuned back";
        tune(*link, 7880.0);
        EXPECT_TRUE(waitFor([&] { return second.received.contains(kind.tuning(7880000)); }));
        EXPECT_EQ(log.lines.filter(QStringLiteral("%1 link connected to").arg(kind.name)).size(), 2);
    }
}

// A link that another receiver control replaced leaves a lost connection lost.
TEST(TcpReceiverLink, ALinkNoLongerChosenIsNotTriedAgain)
{
    for (const TcpLinkKind &kind : tcpLinkKinds()) {
        SCOPED_TRACE(kind.name);
        FakeTcpProgram program;
        auto link = chosenLink(kind, program.port());
        ASSERT_TRUE(program.waitForConnection());
        link->stop();
        program.server.close();
        program.connection->disconnectFromHost();
        ASSERT_TRUE(waitFor([&] { return link->socketState() == QAbstractSocket::UnconnectedState; }));
        EXPECT_FALSE(link->retryPending());
    }
}
