#include "receivers/SdrDxUdpListener.h"

#include "base/Guarded.h"

#include <QNetworkDatagram>

namespace rv {

namespace {
// Qt's error numbers start at 0, which here means "no error".
int64_t errorCode(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::UnknownSocketError ? -1 : int64_t(error) + 1;
}
} // namespace

SdrDxUdpListener::SdrDxUdpListener(QObject *parent) : QObject(parent), m_socket(this)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &SdrDxUdpListener::dataArrived);
    connect(&m_socket, &QUdpSocket::errorOccurred, this, &SdrDxUdpListener::socketFailed);
}

void SdrDxUdpListener::bindListener(const QHostAddress &address, quint16 port)
{
    if (!m_socket.bind(address, port))
        m_lastErrorCode = errorCode(m_socket.error());
}

void SdrDxUdpListener::writeDatagram(const QByteArray &data, const QHostAddress &address, quint16 port)
{
    m_socket.writeDatagram(data, address, port);
}

// Qt signals arriving datagrams once for all that are pending: a turn hands
// on a bounded number of them, one message each, each on its own guard. The
// socket stays readable while datagrams are left, so the next turn of the
// event loop signals again for the rest.
void SdrDxUdpListener::dataArrived()
{
    for (int taken = 0; taken < kDatagramsPerTurn && m_socket.hasPendingDatagrams(); ++taken) {
        const QByteArray text = m_socket.receiveDatagram().data();
        runGuarded("SdrDxUdpListener.DataAvailable", [&] { emit received(text); });
    }
}

// Socket errors of the text link are only kept for lastErrorCode.
void SdrDxUdpListener::socketFailed(QAbstractSocket::SocketError error)
{
    m_lastErrorCode = errorCode(error);
}

} // namespace rv
