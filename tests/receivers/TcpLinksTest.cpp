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

using namespace std::chrono_literals;

// A pace that sends each queued command within a few milliseconds and
// leaves the poll, which would mix its commands into what a test expects,
// for an hour.
constexpr TcpLinkPace kQuickSends{.poll = 1h, .send = 5ms};

void startLinkTo(TcpReceiverLink &link, FakeTcpProgram &program)
{
    link.setProgramAddress("127.0.0.1", program.port());
    link.start();
    ASSERT_TRUE(program.waitForConnection());
    ASSERT_TRUE(waitFor([&] { return link.socketState() == QAbstractSocket::ConnectedState; }));
}

// The frequencies a link reported, in order.
struct ReportedFrequencies {
    explicit ReportedFrequencies(ReceiverLink &link)
    {
        QObject::connect(&link, &ReceiverLink::frequencyReported, &link, [this](int64_t at) { hz.push_back(at); });
    }
    std::vector<int64_t> hz;
};

// A fake ELAD program and a link connected to it that sends at once.
struct ConnectedElad {
    ConnectedElad() { startLinkTo(link, program); }
    FakeTcpProgram program;
    ELadFdmSw2Link link{kQuickSends};
    ReportedFrequencies reports{link};
};

QByteArray sdrSharpTuning(int64_t hz)
{
    return R"({"Command": "Set", "Method": "Frequency", "Value": )" + QByteArray::number(hz).rightJustified(11, '0') +
        "}";
}

QByteArray sdrSharpDetector(const char *detector)
{
    return R"({"Command": "Set", "Method": "DetectorType", "Value":")" + QByteArray(detector) + R"("})";
}
} // namespace

TEST(ELadFdmSw2, FirstTuningMovesTheLocalOscillatorThenRepeatsNothing)
{
    ConnectedElad elad;
    elad.link.tune(14100.0);
    elad.link.setMode(3);
    ASSERT_TRUE(elad.program.waitForBytes("CF0000014100000;FX0000014100000;MD003;"));

    // The tuning window is the one frequency now: the same again sends no
    // tuning, any other moves the local oscillator again.
    elad.link.tune(14100.0);
    elad.link.setMode(3);
    elad.link.tune(14100.5);
    EXPECT_TRUE(
        elad.program.waitForBytes("CF0000014100000;FX0000014100000;MD003;MD003;CF0000014100500;FX0000014100500;"));
}

TEST(ELadFdmSw2, StatusReplySetsTheTuningWindowWithItsMargin)
{
    ConnectedElad elad;
    const int64_t lo = 7000000, a = -90000, b = 90000;
    elad.program.reply(statusReply(lo, a, b).left(10));
    runEventsFor(100); // the first piece arrives by itself
    elad.program.reply(statusReply(lo, a, b).mid(10) + "FX0000007000000;");
    ASSERT_TRUE(waitFor([&] { return !elad.reports.hz.empty(); }));

    elad.link.tune((lo + a + 3000) / 1000.0);
    elad.link.tune((lo + b - 3000) / 1000.0);
    ASSERT_TRUE(elad.program.waitForBytes("FX0000006913000;FX0000007087000;"));

    elad.program.received.clear();
    elad.link.tune((lo + b - 2999) / 1000.0);
    ASSERT_TRUE(elad.program.waitForBytes("CF0000007087001;FX0000007087001;"));

    // No margin until the next status reply: the whole span around the new
    // local oscillator is tuned without moving it.
    elad.program.received.clear();
    elad.link.tune((7087001 + a) / 1000.0);
    elad.link.tune((7087001 + b) / 1000.0);
    elad.link.tune((7087001 + b + 1) / 1000.0);
    ASSERT_TRUE(elad.program.waitForBytes("FX0000006997001;FX0000007177001;CF0000007177002;FX0000007177002;"));

    // The next status reply brings the margin back at the lower edge too.
    elad.program.received.clear();
    elad.program.reply(statusReply(lo, a, b) + "FX0000007000000;");
    ASSERT_TRUE(waitFor([&] { return elad.reports.hz.size() == 2; }));
    elad.link.tune((lo + a + 2999) / 1000.0);
    EXPECT_TRUE(elad.program.waitForBytes("CF0000006912999;FX0000006912999;"));
}

TEST(ELadFdmSw2, FrequencyReplyAndSnappedConversion)
{
    ConnectedElad elad;
    elad.program.reply("FX0000016408100;");
    ASSERT_TRUE(waitFor([&] { return elad.reports.hz == std::vector<int64_t>{16408100}; }));
    elad.link.tune(16408.1); // 16408100 Hz, the frequency already tuned: nothing is sent
    elad.link.tune(14099.9999);
    EXPECT_TRUE(elad.program.waitForBytes("CF0000014099999;FX0000014099999;"));
}

TEST(ELadFdmSw2, RepliesSplitJoinedOrMangled)
{
    ConnectedElad elad;
    elad.program.reply("FX0000000001000;FX0000000002000;\r\nFX0000000003000;");
    ASSERT_TRUE(waitFor([&] { return elad.reports.hz.size() == 2; }));
    EXPECT_EQ(elad.reports.hz, (std::vector<int64_t>{1000, 2000})) << "a reply after a line break no longer begins FX";
    elad.program.reply("FX;");
    ASSERT_TRUE(waitFor([&] { return elad.reports.hz.size() == 3; }));
    EXPECT_EQ(elad.reports.hz.back(), 0) << "a frequency reply without digits reads 0";

    // A status reply cut short reads its missing fields as 0: the tuning
    // window it leaves is empty, and every tuning moves the local oscillator.
    elad.program.reply(statusReply(7000000, -90000, 90000) + "GS03short;FX0000000004000;");
    ASSERT_TRUE(waitFor([&] { return elad.reports.hz.size() == 4; }));
    elad.link.tune(7000.0);
    EXPECT_TRUE(elad.program.waitForBytes("CF0000007000000;FX0000007000000;"));
}

TEST(ELadFdmSw2, AnOverlongReplyIsDroppedWhole)
{
    ConnectedElad elad;
    const QByteArray flood(ELadFdmSw2Link::kMaxReplyLength * 3, '7');
    elad.program.reply("FX00" + flood);
    elad.program.reply(flood + ";FX0000000005000;");
    ASSERT_TRUE(waitFor([&] { return !elad.reports.hz.empty(); }));
    EXPECT_EQ(elad.reports.hz, std::vector<int64_t>{5000}) << "the next reply is read again";
}

TEST(ELadFdmSw2, ModeDigits)
{
    ConnectedElad elad;
    for (int64_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1})
        elad.link.setMode(mode);
    EXPECT_TRUE(elad.program.waitForBytes("MD005;MD009;MD006;MD003;MD004;MD001;MD002;MD008;MD004;MD003;MD000;MD000;"));
}

// A stopped link keeps what it had queued, queues and sends nothing, and
// drops what it reads; the frequency asked meanwhile still counts as tuned.
TEST(ELadFdmSw2, InactiveLinkQueuesSendsAndParsesNothing)
{
    FakeTcpProgram program;
    ELadFdmSw2Link elad(TcpLinkPace{.poll = 1h, .send = 200ms});
    startLinkTo(elad, program);
    ReportedFrequencies reports(elad);
    elad.setMode(3); // queued; the next send tick is up to 200 ms away
    elad.stop();
    elad.tune(14100.0);
    elad.setMode(4);
    program.reply("FX0000007000000;");
    runEventsFor(500); // send ticks pass and the reply arrives
    EXPECT_EQ(program.received, "");
    EXPECT_TRUE(reports.hz.empty());

    elad.start();
    elad.tune(14100.0);
    elad.setMode(5);
    EXPECT_TRUE(program.waitForBytes("MD003;MD001;"));
}

TEST(ELadFdmSw2, TalksToAFakeServerOneCommandPerTick)
{
    FakeTcpProgram program;
    ELadFdmSw2Link elad;
    ReportedFrequencies reports(elad);
    startLinkTo(elad, program);
    elad.start(); // a repeated start keeps the connection and makes no second pair of timers
    elad.tune(14100.0);
    elad.setMode(3);
    EXPECT_TRUE(program.waitForBytes("CF0000014100000;FX0000014100000;MD003;"));

    program.reply(statusReply(14000000, -96000, 96000) + "FX0000014050000;");
    ASSERT_TRUE(waitFor([&] { return reports.hz == std::vector<int64_t>{14050000}; }));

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
        ELadFdmSw2Link elad(kQuickSends);
        ReportedFrequencies reports(elad);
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
        EXPECT_TRUE(waitFor([&] { return !reports.hz.empty(); })) << peerCloses;
        EXPECT_EQ(reports.hz, std::vector<int64_t>{14100000}) << (peerCloses ? "the program closed" : "the link moved");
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
    elad.setProgramAddress("127.0.0.1", unusedPort);
    elad.start();
    elad.tune(14100.0);
    const bool diagnosed = waitFor([&] { return lines.filter("Elad socket error ").size() == 1; });
    runEventsFor(300); // the send timer keeps ticking on an unconnected socket
    EXPECT_TRUE(diagnosed);
    EXPECT_TRUE(elad.isActive());
}

TEST(SdrSharpNetRemote, TuningAndDetectorCommandsByteForByte)
{
    FakeTcpProgram program;
    SdrSharpNetRemoteLink sdr(kQuickSends);
    startLinkTo(sdr, program);
    sdr.tune(14100.0);
    sdr.setMode(3);
    sdr.tune(14100.0);
    for (int64_t mode : {4, 8, 10, -1})
        sdr.setMode(mode);
    const QByteArray tune = sdrSharpTuning(14100000);
    EXPECT_EQ(tune, R"({"Command": "Set", "Method": "Frequency", "Value": 00014100000})");
    EXPECT_TRUE(program.waitForBytes(tune + sdrSharpDetector("USB") + tune + sdrSharpDetector("LSB") +
                                     sdrSharpDetector("LSB")));
}

TEST(SdrSharpNetRemote, ConversionSnapsThenTruncates)
{
    FakeTcpProgram program;
    SdrSharpNetRemoteLink sdr(kQuickSends);
    startLinkTo(sdr, program);
    sdr.tune(16408.1);
    sdr.tune(14099.9999);
    EXPECT_TRUE(program.waitForBytes(sdrSharpTuning(16408100) + sdrSharpTuning(14099999)));
}

TEST(SdrSharpNetRemote, FrequencyResultFromAFakeServer)
{
    FakeTcpProgram program;
    SdrSharpNetRemoteLink sdr(kQuickSends);
    ReportedFrequencies reports(sdr);
    startLinkTo(sdr, program);
    sdr.tune(7880.0);
    EXPECT_TRUE(program.waitForBytes(sdrSharpTuning(7880000)));

    program.reply(
        R"({"Result":"OK","Method":"Frequency","Value":14100000}{"Result":"OK","Method":"Frequency","Value":5})");
    ASSERT_TRUE(waitFor([&] { return !reports.hz.empty(); }));
    EXPECT_EQ(reports.hz, std::vector<int64_t>{14100000}) << "the first result counts";

    program.reply(R"({"Result":"OK","Method":"Frequency","Value":"abc"})");
    ASSERT_TRUE(waitFor([&] { return reports.hz.size() == 2; }));
    EXPECT_EQ(reports.hz.back(), 0);

    sdr.stop();
    program.reply(R"({"Result":"OK","Method":"Frequency","Value":9000})");
    runEventsFor(200);
    EXPECT_EQ(reports.hz.size(), 2) << "an inactive link drops what it reads";
}

TEST(TcpReceiverLink, ReconnectKeepsAnOpenConnectionToTheSamePlace)
{
    FakeTcpProgram program;
    SdrSharpNetRemoteLink sdr;
    startLinkTo(sdr, program);
    QTcpSocket *first = program.connection;
    sdr.start();
    runEventsFor(200);
    EXPECT_EQ(program.connection, first);
    EXPECT_EQ(sdr.socketState(), QAbstractSocket::ConnectedState);

    FakeTcpProgram other;
    sdr.setProgramAddress("127.0.0.1", other.port());
    sdr.start();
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
// The two TCP links, each with what tune(kHz) then setMode(3) put on the
// wire, and its poll.
struct TcpLinkKind {
    const char *name;
    std::function<std::unique_ptr<TcpReceiverLink>(TcpLinkPace)> make;
    std::function<QByteArray(int64_t hz)> tuning;
    QByteArray poll;
};

const std::vector<TcpLinkKind> &tcpLinkKinds()
{
    static const std::vector<TcpLinkKind> kinds{
        {"Elad", [](TcpLinkPace pace) { return std::make_unique<ELadFdmSw2Link>(pace); },
         [](int64_t hz) {
             const QByteArray digits = QByteArray::number(hz).rightJustified(11, '0');
             return "CF00" + digits + ";FX00" + digits + ";MD003;";
         },
         "GS03;FX00;"},
        {"Sdr#", [](TcpLinkPace pace) { return std::make_unique<SdrSharpNetRemoteLink>(pace); },
         [](int64_t hz) { return sdrSharpTuning(hz) + sdrSharpDetector("USB"); },
         R"({"Command": "Get", "Method": "Frequency"})"},
    };
    return kinds;
}

// A link chosen as the receive window chooses it, with short waits between
// attempts so that the tests need not wait a second for each.
std::unique_ptr<TcpReceiverLink> chosenLink(const TcpLinkKind &kind, quint16 port)
{
    auto link = kind.make(TcpLinkPace{.firstRetryWait = 50ms, .longestRetryWait = 400ms});
    link->setProgramAddress("127.0.0.1", port);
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

// Each link polls its program at its pace, once the link is started.
TEST(TcpReceiverLink, EachLinkPollsItsProgramAtItsPace)
{
    for (const TcpLinkKind &kind : tcpLinkKinds()) {
        SCOPED_TRACE(kind.name);
        FakeTcpProgram program;
        auto link = kind.make(TcpLinkPace{.poll = 20ms, .send = 5ms});
        startLinkTo(*link, program);
        EXPECT_TRUE(waitFor([&] { return program.received.startsWith(kind.poll + kind.poll); }));
    }
}
