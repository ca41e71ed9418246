// Tuning from a schedule as the receive window carries it out, against the
// recording engine and a radio program listening on the loopback interface.
#include "AnsweringDialogs.h"
#include "Controls.h"
#include "FakePeers.h"
#include "RecordingEngine.h"
#include "TestServices.h"

#include "logbook/LogbookRecord.h"
#include "receive/ReceiveTuningTarget.h"
#include "receive/ReceiveWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace {

// A port no one listens on at the moment.
quint16 freePort()
{
    // Binding to port 0 lets the system pick an unused port. The socket closes on return, so the
    // port is free but not reserved.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// The receive window opened with the SdrDx link chosen, sending to a fake
// radio program on the loopback interface.
class ReceiveTuningTargetTest : public ::testing::Test {
protected:
    // Members are built before this body runs, in declaration order, so the window already exists
    // here; the link settings set below are in place before openStep runs.
    ReceiveTuningTargetTest()
    {
        rv::LinkSettings &links = services.settings.links;
        links.controlType = rv::kSdrDxControl;
        links.useLoopback = true;
        links.sdrDxSendPort = radio.socket.localPort();
        links.sdrDxListenPort = freePort();
        services.settings.saving.saveDirectory = QStringLiteral("/tmp");
        window.openStep();
        // Calls made while opening are dropped, so the SetFaxSettings count below sees only the
        // test's own call.
        engine.clearCalls();
    }

    AnsweringDialogs dialogs;
    RecordingEngine engine;
    TestServices services;
    // Port 0 lets the fake radio take a system-chosen port, which the constructor passes on as the
    // SdrDx send port.
    FakeUdpProgram radio{0};
    // Built from services, which must therefore be declared before it, since members are
    // initialised in declaration order.
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
    int windowRequests = 0;
    // Each request for the window is counted, so tests can check how often the target asks for it.
    rv::ReceiveTuningTarget target{[this]() -> rv::ReceiveWindow & {
                                       ++windowRequests;
                                       return window;
                                   },
                                   services.settings};
};

} // namespace

TEST_F(ReceiveTuningTargetTest, EachStepReachesTheReceiveWindow)
{
    ASSERT_TRUE(radio.bound);
    target.setFrequencyText("8680.1");
    EXPECT_EQ(control<QLineEdit>(window, "frequencyField")->text(), "8680.1");

    rv::LogbookRecord broadcast;
    broadcast.callsign = "NMC";
    broadcast.station = "Point Reyes";
    broadcast.country = "USA";
    broadcast.frequencyKHz = 8680.1;
    target.rememberChosenBroadcast(broadcast);
    ASSERT_NE(window.broadcastForLogging(), nullptr);
    EXPECT_EQ(window.broadcastForLogging()->callsign, "NMC");
    EXPECT_EQ(window.broadcastForLogging()->station, "Point Reyes");
    EXPECT_EQ(window.broadcastForLogging()->country, "USA");
    EXPECT_EQ(window.broadcastForLogging()->frequencyKHz, 8680.1);
    broadcast.callsign = "changed later";
    EXPECT_EQ(window.broadcastForLogging()->callsign, "NMC") << "the window keeps a record of its own";

    target.tuneReceiver(8680.1);
    ASSERT_TRUE(radio.waitForDatagrams(2));
    // 8680.1 goes out as 8680100, and each datagram carries its trailing NUL: 13 characters plus
    // one make 14, and mode:3 makes 6 plus one, 7.
    EXPECT_EQ(radio.received, (QByteArrayList{QByteArray("ofreq:8680100\0", 14), QByteArray("mode:3\0", 7)}));

    target.setSlantAndResendFaxSettings(0.5);
    EXPECT_EQ(services.settings.receive.slantFactor, 0.5);
    const QStringList sent = engine.callsNamed("SetFaxSettings");
    ASSERT_EQ(sent.size(), 1);
    // The recorded call's last argument differs from the 0.5 stored in the settings, so the check
    // pins the value the window sends, not the stored one.
    EXPECT_TRUE(sent[0].endsWith(", 0.507595)")) << sent[0].toStdString() << ": no range is applied to the slant";
    EXPECT_EQ(control<QLabel>(window, "slantLabel")->text(), "2");
    EXPECT_EQ(windowRequests, 4) << "the window is asked for at every step";
}

TEST_F(ReceiveTuningTargetTest, AReceiverControlIsChosenForEveryChoiceButNone)
{
    const struct {
        int64_t controlType;
        bool chosen;
    } cases[] = {{rv::kNoControl, false},
                 {rv::kSdrDxControl, true},
                 {rv::kSdrUnoPlugin, true},
                 {rv::kEladSw2, true},
                 {rv::kSdrSharpNetRemote, true}};
    // Each case changes only the control type in the settings given to the target, whose answer
    // must follow the change.
    for (const auto &c : cases) {
        services.settings.links.controlType = c.controlType;
        EXPECT_EQ(target.receiverControlChosen(), c.chosen) << c.controlType;
    }
    EXPECT_EQ(windowRequests, 0) << "asking does not make a receive window";
}
