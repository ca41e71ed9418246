#pragma once

// Fake receiver programs on the loopback interface for the link tests.

#include "WaitFor.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <functional>
#include <ostream>

// Readable byte arrays in test failures.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// Lets the event loop run for `ms` milliseconds.
inline void runEventsFor(int ms)
{
    waitFor([] { return false; }, ms);
}

// A UDP port that nothing on this computer holds at the moment, for the
// links under test: the program's own fixed ports may be taken by a copy of
// the program that runs here.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// A radio program listening for the text link's datagrams on one address
// and port; it can send datagrams of its own.
class FakeUdpProgram {
public:
    explicit FakeUdpProgram(quint16 port, const QHostAddress &address = QHostAddress::LocalHost)
    {
        bound = socket.bind(address, port);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                received.append(socket.receiveDatagram().data());
        });
    }

    void sendTo(quint16 port, const QByteArray &bytes) { socket.writeDatagram(bytes, QHostAddress::LocalHost, port); }

    bool waitForDatagrams(qsizetype count, int timeoutMs = 10000)
    {
        return waitFor([&] { return received.size() >= count; }, timeoutMs);
    }

    bool bound = false;
    QUdpSocket socket;
    QByteArrayList received;
};

// A receiver program's TCP server on 127.0.0.1 at a free port, or at the
// port given (to start one again where another was): it keeps every byte it
// receives and can answer on the connection.
class FakeTcpProgram {
public:
    explicit FakeTcpProgram(quint16 atPort = 0)
    {
        server.listen(QHostAddress::LocalHost, atPort);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            connection = server.nextPendingConnection();
            QObject::connect(connection, &QTcpSocket::readyRead, [this] { received += connection->readAll(); });
        });
    }

    quint16 port() const { return server.serverPort(); }

    bool waitForConnection()
    {
        return waitFor([this] { return !connection.isNull(); });
    }

    bool waitForBytes(const QByteArray &expected, int timeoutMs = 10000)
    {
        return waitFor([&] { return received == expected; }, timeoutMs);
    }

    void reply(const QByteArray &bytes)
    {
        connection->write(bytes);
        connection->flush();
    }

    QTcpServer server;
    QPointer<QTcpSocket> connection;
    QByteArray received;
};
