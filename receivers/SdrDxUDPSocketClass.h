#pragma once

#include "receivers/SatellitePosition.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

namespace rv {

class SdrDxUDPSocketDataClass;

// One datagram of the text link: destination and the bytes (the message
// text followed by its NUL).
struct SdrDxDatagram {
    QString address;
    int64_t port = 0;
    QByteArray data;
};

// Where the reports of the radio program go (the receive window).
struct SdrDxReportHandlers {
    std::function<void(int64_t)> streamRate;       // samples per second
    std::function<void(int64_t)> virtualReceivers; // how many the program offers
    std::function<void(const SatellitePosition &)> satellitePosition;
};

// The UDP text link to SdrDx and the sdrUNO plug-in: one message per
// datagram, each ended by one NUL byte. It listens on `port` and on the
// fixed second port, sends through its main listener and hands a copy of
// every sent message on (to the decoding engine).
class SdrDxUDPSocketClass : public QObject {
    Q_OBJECT
public:
    using BroadcastAddressSource = std::function<QHostAddress()>;

    // `broadcastAddress` names the address that non-loopback messages go to
    // (tests inject one); by default it is the broadcast address of the
    // first network interface that has one.
    explicit SdrDxUDPSocketClass(BroadcastAddressSource broadcastAddress = {});
    ~SdrDxUDPSocketClass() override;

    static constexpr quint16 kSecondListenerPort = 58287;

    // Takes a copy of every message sent (the bytes and the destination port),
    // which the decoding engine sends again on its own socket.
    using SentCopy = std::function<void(const QByteArray &bytes, int64_t port)>;

    int64_t port = 0;                  // main listener's port, for the next connect
    bool listenOnLoopbackOnly = false; // bind 127.0.0.1 instead of every interface
    SdrDxReportHandlers reports;
    SentCopy sentCopy;

    void connect();
    void close();
    void Write(const SdrDxDatagram &datagram);
    void NewPacket(const QByteArray &text);

    QString BroadcastAddress() const;
    int64_t LastErrorCode() const;

    // The main listener's local port while it is bound, else 0.
    quint16 boundPort() const;

private:
    void replaceListener(QPointer<SdrDxUDPSocketDataClass> &slot, quint16 listenPort);

    QPointer<SdrDxUDPSocketDataClass> theSocket;
    QPointer<SdrDxUDPSocketDataClass> theSocket2;
    BroadcastAddressSource m_broadcastAddress;
};

// The broadcast address of the first running IPv4 interface that has one,
// else the limited broadcast address.
QHostAddress interfaceBroadcastAddress();

} // namespace rv
