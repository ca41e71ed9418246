#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <cstdint>

namespace rv {

// One listening socket of the UDP text link: hands every datagram it receives
// on as `received`, one message each. It takes at most kDatagramsPerTurn
// datagrams in one turn of the event loop and the rest in later turns, so
// that a flood of datagrams cannot keep the loop from timers and input.
class SdrDxUdpListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kDatagramsPerTurn = 64;

    explicit SdrDxUdpListener(QObject *parent = nullptr);

    // The socket error seen last as Qt's error number plus 1, or 0 when
    // there was none.
    int64_t lastErrorCode() const { return m_lastErrorCode; }
    void bindListener(const QHostAddress &address, quint16 port);
    void close() { m_socket.close(); }
    bool isBound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    quint16 localPort() const { return m_socket.localPort(); }
    void writeDatagram(const QByteArray &data, const QHostAddress &address, quint16 port);

signals:
    void received(const QByteArray &text);

private:
    void dataArrived();
    void socketFailed(QAbstractSocket::SocketError error);

    QUdpSocket m_socket;
    int64_t m_lastErrorCode = 0;
};

} // namespace rv
