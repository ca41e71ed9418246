// The message buses are reached only once they answer: a bus that accepts
// and says nothing, or none at all, is done without, and never waited for.
#include "FakeBusServices.h"
#include "HoldingSocket.h"
#include "ProgramBuses.h"
#include "WaitFor.h"

#include "app/BusConnections.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using rv::BusConnections;

TEST(BusConnections, TheSocketOfAnAddress)
{
    const struct {
        const char *address;
        const char *socket; // nullptr: none to ask
        bool abstract;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", "/run/user/1000/bus", false},
        {"unix:abstract=/tmp/dbus-Ab12,guid=0123abcd", "/tmp/dbus-Ab12", true},
        {"tcp:host=localhost,port=4;unix:path=/tmp/a%20b", "/tmp/a b", false},
        {"unix:guid=0123,path=/tmp/bus", "/tmp/bus", false},
        {"tcp:host=localhost,port=4", nullptr, false},
        {"unix:runtime=yes", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto &c : cases) {
        const std::optional<BusConnections::Socket> socket = BusConnections::socketOf(c.address);
        ASSERT_EQ(socket.has_value(), c.socket != nullptr) << c.address;
        if (socket) {
            EXPECT_EQ(socket->name, c.socket) << c.address;
            EXPECT_EQ(socket->abstract, c.abstract) << c.address;
        }
    }
}

// A bus that holds its connections and a bus that is not there are both done
// without, once the time limit has passed (and asked again when the buses
// are wanted); one that answers is connected.
TEST(BusConnections, OnlyABusThatAnswersIsConnected)
{
    QTemporaryDir folder;
    HoldingSocket silent(folder.filePath("silent-bus"));
    ASSERT_TRUE(silent.listening());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.filePath("silent-bus").toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + folder.filePath("no-bus").toUtf8());
    {
        BusConnections buses(300);
        bool answered = false;
        buses.whenAnswered([&] { answered = true; });
        EXPECT_FALSE(answered) << "nothing waits for the buses";
        ASSERT_TRUE(waitFor([&] { return answered; }));
        EXPECT_EQ(silent.held(), 1);
        EXPECT_FALSE(buses.session().isConnected());
        EXPECT_FALSE(buses.system().isConnected());
        int later = 0;
        buses.whenAnswered([&] { ++later; });
        ASSERT_TRUE(waitFor([&] { return later == 1; }));
        EXPECT_EQ(silent.held(), 2) << "asked again";
        EXPECT_FALSE(buses.session().isConnected());
    }

    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    BusConnections buses;
    bool answered = false;
    buses.whenAnswered([&] { answered = true; });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_TRUE(buses.session().isConnected());
    EXPECT_FALSE(buses.system().isConnected());
    int later = 0;
    buses.whenAnswered([&] { ++later; });
    EXPECT_EQ(later, 1) << "with no bus left to ask, at once";
}

// The window's thread is held before its event loop runs, for longer than
// the limit (a start on a loaded machine): the buses' answers wait to be
// read, and both buses are connected.
TEST(BusConnections, TheLimitCountsOnlyWhileTheEventLoopTurns)
{
    AnsweringBuses running;
    ASSERT_TRUE(running.running()) << "no dbus-daemon";
    constexpr int kLimitMs = 2000;
    BusConnections buses(kLimitMs);
    bool answered = false;
    buses.whenAnswered([&] { answered = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs + 1500)); // the thread held, not a wait
    ASSERT_TRUE(waitFor([&] { return answered; }, 60000));
    EXPECT_TRUE(buses.session().isConnected());
    EXPECT_TRUE(buses.system().isConnected());
}

// A bus that did not answer is asked again: by itself after a while, or at
// once when the buses are wanted; once it answers it is connected and said
// to have answered again.
class BusAskedAgain : public ::testing::TestWithParam<bool> { };

TEST_P(BusAskedAgain, OnceItAnswersItIsConnected)
{
    const bool wanted = GetParam();
    SessionBusSilentAtFirst session;
    ASSERT_TRUE(session.listening());
    BusConnections buses(300, wanted ? 3600 * 1000 : 300);
    QSignalSpy again(&buses, &BusConnections::answeredAgain);
    bool answered = false;
    buses.whenAnswered([&] { answered = true; });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_FALSE(buses.session().isConnected());

    ASSERT_FALSE(session.answer().isEmpty()) << "no dbus-daemon";
    if (wanted) {
        bool answeredAgain = false;
        buses.whenAnswered([&] { answeredAgain = true; });
        EXPECT_FALSE(answeredAgain) << "the bus is asked first";
        ASSERT_TRUE(waitFor([&] { return answeredAgain; }));
    }
    ASSERT_TRUE(waitFor([&] { return again.size() == 1; }));
    EXPECT_TRUE(buses.session().isConnected());
    EXPECT_FALSE(buses.system().isConnected());
}

INSTANTIATE_TEST_SUITE_P(Buses, BusAskedAgain, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &each) {
                             return std::string(each.param ? "WhenWanted" : "ByItself");
                         });
