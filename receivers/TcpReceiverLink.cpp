#include "receivers/TcpReceiverLink.h"

#include "base/Guarded.h"
#include "base/Log.h"

#include <QHostAddress>

#include <utility>

namespace rv {

TcpReceiverLink::TcpReceiverLink(QString name, TcpLinkPace pace, QObject *parent)
    : ReceiverLink(parent), m_socket(this), m_name(std::move(name)), m_pace(pace),
      m_retryWaits(pace.firstRetryWait, pace.longestRetryWait), m_retryTimer(this)
{
    connect(&m_socket, &QTcpSocket::readyRead, this,
            [this] { runGuarded("TcpReceiverLink.DataAvailable", [this] { dataArrived(); }); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { socketFailed(); });
    connect(&m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        runGuarded("TcpReceiverLink.StateChanged", [this, state] { socketStateChanged(state); });
    });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this,
            [this] { runGuarded("TcpReceiverLink.Retry", [this] { retry(); }); });
    // The socket holds no more than a few turns' worth: the rest waits in the system.
    m_socket.setReadBufferSize(4 * kBytesPerTurn);
}

// The socket's end is no loss to tell or retry: it outlives the timer and the name.
TcpReceiverLink::~TcpReceiverLink()
{
    m_socket.disconnect(this);
}

void TcpReceiverLink::setProgramAddress(const QString &address, quint16 port)
{
    m_address = address;
    m_port = port;
}

void TcpReceiverLink::start()
{
    m_lastKHz.reset();
    m_lastMode.reset();
    connectToProgram();
    activate();
}

void TcpReceiverLink::stop()
{
    m_active = false;
    m_retryTimer.stop();
}

void TcpReceiverLink::tune(double kHz)
{
    m_lastKHz = kHz;
    sendFrequency(kHz);
}

void TcpReceiverLink::setMode(int64_t mode)
{
    m_lastMode = mode;
    sendMode(mode);
}

void TcpReceiverLink::connectToProgram()
{
    const bool samePeer = m_socket.peerName() == m_address && m_socket.peerPort() == m_port;
    if (m_socket.state() != QAbstractSocket::UnconnectedState && samePeer)
        return;
    m_connected = false; // leaving a connection on purpose is no loss
    m_socket.abort();
    m_retryTimer.stop();
    m_retryWaits.reset();
    m_socket.connectToHost(m_address, m_port);
}

void TcpReceiverLink::socketStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState)
        connected();
    else if (state == QAbstractSocket::UnconnectedState)
        disconnected();
}

void TcpReceiverLink::connected()
{
    m_connected = true;
    m_retryTimer.stop();
    m_retryWaits.reset();
    qCInfo(lcLinks).noquote() << QStringLiteral("%1 link connected to %2").arg(m_name, peer());
    connectionBegan();
    retune();
}

// A connection that ended, or an attempt that failed.
void TcpReceiverLink::disconnected()
{
    if (std::exchange(m_connected, false))
        qCInfo(lcLinks).noquote() << QStringLiteral("%1 link lost its connection to %2").arg(m_name, peer());
    if (m_active)
        retryLater();
}

void TcpReceiverLink::retryLater()
{
    if (m_retryTimer.isActive())
        return;
    const bool firstFailure = m_retryWaits.atFirst();
    const auto wait = m_retryWaits.next();
    const QString line = QStringLiteral("%1 link finds no receiver program at %2; trying again in %3 ms")
                             .arg(m_name, peer())
                             .arg(wait.count());
    // The first failed attempt of an outage is told; the ones after it only in the diagnostic lines.
    if (firstFailure)
        qCInfo(lcLinks).noquote() << line;
    else
        qCDebug(lcLinks).noquote() << line;
    m_retryTimer.start(wait);
}

void TcpReceiverLink::retry()
{
    if (m_active && m_socket.state() == QAbstractSocket::UnconnectedState)
        m_socket.connectToHost(m_address, m_port);
}

// A new connection may lead to a receiver program that has forgotten the
// tuning, or never had it: the last one asked is sent again.
void TcpReceiverLink::retune()
{
    if (!m_active)
        return;
    if (m_lastKHz)
        sendFrequency(*m_lastKHz);
    if (m_lastMode)
        sendMode(*m_lastMode);
}

QString TcpReceiverLink::peer() const
{
    return QStringLiteral("%1:%2").arg(m_address).arg(m_port);
}

QTimer *TcpReceiverLink::makeTimer(std::chrono::milliseconds period, void (TcpReceiverLink::*action)(),
                                   const char *name)
{
    auto *timer = new QTimer(this);
    timer->setInterval(period);
    connect(timer, &QTimer::timeout, this,
            [this, action, name] { runGuarded(name, [this, action] { (this->*action)(); }); });
    timer->start();
    return timer;
}

void TcpReceiverLink::activate()
{
    if (!m_pollTimer)
        m_pollTimer = makeTimer(m_pace.poll, &TcpReceiverLink::pollReceiver, "TcpReceiverLink.pollReceiver");
    if (!m_sendTimer)
        m_sendTimer = makeTimer(m_pace.send, &TcpReceiverLink::sendQueuedCommand, "TcpReceiverLink.sendQueuedCommand");
    m_active = true;
}

void TcpReceiverLink::queue(const QByteArray &command)
{
    if (m_active)
        m_sendQueue.append(command);
}

// One command leaves the queue per tick whatever the connection's state; it
// is written only while connected (a socket that is not open takes nothing).
void TcpReceiverLink::sendQueuedCommand()
{
    if (!m_active || m_sendQueue.isEmpty())
        return;
    const QByteArray command = m_sendQueue.takeFirst();
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.write(command);
}

// Qt signals arriving bytes once for all that wait: what one turn leaves
// is read on the next.
void TcpReceiverLink::dataArrived()
{
    const QByteArray bytes = m_socket.read(kBytesPerTurn);
    if (m_active && !bytes.isEmpty())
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
    qCDebug(lcLinks).noquote() << m_name + QStringLiteral(" socket error ") + QString::number(int(m_socket.error()));
}

} // namespace rv
