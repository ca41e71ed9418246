#include "receivers/SdrDxUDPSocketDataClass.h"

#include "base/Guarded.h"
#include "receivers/SdrDxUDPSocketClass.h"

#include <QNetworkDatagram>

namespace rv {

namespace {
// Qt's error numbers start at 0, which here means "no error".
int64_t errorCode(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::UnknownSocketError ? -1 : int64_t(error) + 1;
}
} // namespace

SdrDxUDPSocketDataClass::SdrDxUDPSocketDataClass(SdrDxUDPSocketClass &link) : QUdpSocket(&link), m_link(link)
{
    QObject::connect(this, &QUdpSocket::readyRead, this, &SdrDxUDPSocketDataClass::Event_DataAvailable);
    QObject::connect(this, &QUdpSocket::errorOccurred, this, &SdrDxUDPSocketDataClass::Event_Error);
}

void SdrDxUDPSocketDataClass::bindListener(const QHostAddress &address, quint16 port)
{
    if (!bind(address, port))
        m_lastErrorCode = errorCode(error());
}

// Qt signals arriving datagrams once for all that are pending, so every
// pending datagram is handed on, one message each, each on its own guard.
void SdrDxUDPSocketDataClass::Event_DataAvailable()
{
    while (hasPendingDatagrams()) {
        const QByteArray text = receiveDatagram().data();
        runGuarded("SdrDxUDPSocketDataClass.DataAvailable", [&] { m_link.NewPacket(text); });
    }
}

// Socket errors of the text link are only kept for LastErrorCode.
void SdrDxUDPSocketDataClass::Event_Error(QAbstractSocket::SocketError error)
{
    m_lastErrorCode = errorCode(error);
}

} // namespace rv
