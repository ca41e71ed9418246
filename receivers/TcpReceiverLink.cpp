#include "receivers/TcpReceiverLink.h"

#include "base/Guarded.h"
#include "base/Log.h"

#include <QHostAddress>

namespace rv {

TcpReceiverLink::TcpReceiverLink(QString errorLine, QObject *parent)
    : ReceiverLink(parent), m_socket(this), m_errorLine(std::move(errorLine))
{
    connect(&m_socket, &QTcpSocket::readyRead, this,
            [this] { runGuarded("TcpReceiverLink.DataAvailable", [this] { Event_DataAvailable(); }); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { Event_Error(); });
}

void TcpReceiverLink::start()
{
    Connect();
    init();
}

void TcpReceiverLink::stop()
{
    active = false;
}

void TcpReceiverLink::Connect()
{
    const bool samePeer = m_socket.peerName() == address && m_socket.peerPort() == port;
    if (m_socket.state() != QAbstractSocket::UnconnectedState && samePeer)
        return;
    m_socket.abort();
    m_socket.connectToHost(address, port);
}

QTimer *TcpReceiverLink::makeTimer(int periodMs, void (TcpReceiverLink::*action)(), const char *name)
{
    auto *timer = new QTimer(this);
    timer->setInterval(periodMs);
    connect(timer, &QTimer::timeout, this,
            [this, action, name] { runGuarded(name, [this, action] { (this->*action)(); }); });
    timer->start();
    return timer;
}

void TcpReceiverLink::init()
{
    if (!theTimer)
        theTimer = makeTimer(kPollPeriodMs, &TcpReceiverLink::TimerRun, "TcpReceiverLink.TimerRun");
    if (!sendTimer)
        sendTimer = makeTimer(kSendPeriodMs, &TcpReceiverLink::SendTimerRun, "TcpReceiverLink.SendTimerRun");
    active = true;
}

void TcpReceiverLink::queue(const QByteArray &command)
{
    if (active)
        sendBuf.append(command);
}

// One command leaves the queue per tick whatever the connection's state; it
// is written only while connected (a socket that is not open takes nothing).
void TcpReceiverLink::SendTimerRun()
{
    if (!active || sendBuf.isEmpty())
        return;
    const QByteArray command = sendBuf.takeFirst();
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.write(command);
}

void TcpReceiverLink::Event_DataAvailable()
{
    const QByteArray bytes = m_socket.readAll();
    if (active)
        received(bytes);
}

void TcpReceiverLink::Event_Error()
{
    qCDebug(lcLinks).noquote() << m_errorLine + QString::number(int(m_socket.error()));
}

} // namespace rv
