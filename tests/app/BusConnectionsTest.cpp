// The message buses are reached only once they answer: a bus that accepts
// and says nothing, or none at all, is done without, and never waited for.
#include "FakeBusServices.h"
#include "HoldingSocket.h"
#include "WaitFor.h"

#include "app/BusConnections.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
// without, once the time limit has passed; one that answers is connected.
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
        EXPECT_EQ(later, 1) << "once answered, at once";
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
}
