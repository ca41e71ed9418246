#include "receivers/TcpReceiverLink.h"

#include "base/Guarded.h"
#include "base/Log.h"

#include <QHostAddress>

namespace rv {

TcpReceiverLink::TcpReceiverLink(QString errorLine, QObject *parent)
    : ReceiverLink(parent), m_socket(this), m_errorLine(std::move(errorLine))
{
    connect(&m_socket, &QTcpSocket::readyRead, this,
            [this] { runGuarded("TcpReceiverLink.DataAvailable", [this] { dataArrived(); }); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { socketFailed(); });
    connect(&m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectedState)
            connectionBegan();
    });
    // The socket holds no more than a few turns' worth: the rest waits in the system.
    m_socket.setReadBufferSize(4 * kBytesPerTurn);
}

void TcpReceiverLink::start()
{
    connectToProgram();
    init();
}

void TcpReceiverLink::stop()
{
    active = false;
}

void TcpReceiverLink::connectToProgram()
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
        theTimer = makeTimer(kPollPeriodMs, &TcpReceiverLink::pollReceiver, "TcpReceiverLink.pollReceiver");
    if (!sendTimer)
        sendTimer = makeTimer(kSendPeriodMs, &TcpReceiverLink::sendQueuedCommand, "TcpReceiverLink.sendQueuedCommand");
    active = true;
}

void TcpReceiverLink::queue(const QByteArray &command)
{
    if (active)
        sendBuf.append(command);
}

// One command leaves the queue per tick whatever the connection's state; it
// is written only while connected (a socket that is not open takes nothing).
void TcpReceiverLink::sendQueuedCommand()
{
    if (!active || sendBuf.isEmpty())
        return;
    const QByteArray command = sendBuf.takeFirst();
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.write(command);
}

// Qt signals arriving bytes once for all that wait: what one turn leaves
// is read on the next.
void TcpReceiverLink::dataArrived()
{
    const QByteArray bytes = m_socket.read(kBytesPerTurn);
    if (active && !bytes.isEmpty())
        received(bytes);
    if (m_socket.bytesAvailable() > 0)
        readOnNextTurn();
}

void TcpReceiverLink::readOnNextTurn()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_readScheduled = false;
        runGuarded("TcpReceiverLink.DataAvailable", [this] { dataArrived(); });
    });
}

void TcpReceiverLink::socketFailed()
{
    qCDebug(lcLinks).noquote() << m_errorLine + QString::number(int(m_socket.error()));
}

} // namespace rv
