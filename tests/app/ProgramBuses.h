// The program's own message buses for a test, set in its environment
// before the program asks them.
#pragma once

#include "FakeBusServices.h"
#include "HoldingSocket.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A session bus and a system bus of the test's own, each a dbus-daemon.
struct AnsweringBuses {
    PrivateBus session;
    PrivateBus system;

    AnsweringBuses()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", session.address.toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.address.toUtf8());
    }
    bool running() const { return !session.address.isEmpty() && !system.address.isEmpty(); }
};

// A session bus whose socket holds every connection without a word (a bus
// daemon that has stopped) until a real one answers there; no system bus.
class SessionBusSilentAtFirst {
public:
    SessionBusSilentAtFirst() : m_socket(m_folder.filePath("bus")), m_silent(std::make_unique<HoldingSocket>(m_socket))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_socket));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_folder.filePath("no-bus")));
    }
    bool listening() const { return m_silent && m_silent->listening(); }
    // A dbus-daemon answers at the socket from now on; its address, empty
    // when it could not start.
    QString answer()
    {
        m_silent.reset();
        QFile::remove(m_socket);
        m_bus.emplace(m_socket);
        return m_bus->address;
    }

private:
    QTemporaryDir m_folder;
    QString m_socket;
    std::unique_ptr<HoldingSocket> m_silent;
    std::optional<PrivateBus> m_bus;
};
