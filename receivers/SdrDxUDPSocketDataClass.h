#pragma once

#include <QUdpSocket>

namespace rv {

class SdrDxUDPSocketClass;

// One listening socket of the UDP text link: hands every datagram it
// receives to the link that owns it.
class SdrDxUDPSocketDataClass : public QUdpSocket {
    Q_OBJECT
public:
    explicit SdrDxUDPSocketDataClass(SdrDxUDPSocketClass &link);

    // The socket error seen last as Qt's error number plus 1, or 0 when
    // there was none.
    int64_t lastErrorCode() const { return m_lastErrorCode; }
    void bindListener(const QHostAddress &address, quint16 port);

private:
    void Event_DataAvailable();
    void Event_Error(QAbstractSocket::SocketError error);

    SdrDxUDPSocketClass &m_link;
    int64_t m_lastErrorCode = 0;
};

} // namespace rv
