#pragma once

#include "receivers/ReceiverLink.h"

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

namespace rv {

class SdrDxUdpListener;

// One datagram of the text link: destination and the bytes (the message
// text followed by its NUL).
struct SdrDxDatagram {
    QString address;
    int64_t port = 0;
    QByteArray data;
};

// Where the UDP text link listens and sends. A port outside 1 to 65535 is
// never used.
struct SdrDxUdpPorts {
    int64_t listen = 0; // the main listener's port
    int64_t second = 0; // the second listener's port
    int64_t send = 0;   // where texts go
    // Listen on 127.0.0.1 and send texts there, instead of listening on every
    // interface and sending to the interfaces' broadcast address.
    bool loopbackOnly = false;
};

// The UDP text link to SdrDx and the sdrUNO plug-in: one message per
// datagram, each ended by one NUL byte. It listens on its main and its
// second port, sends through its main listener and hands a copy of every
// sent message on (to the decoding engine). Tuning sends the channel prefix
// with "ofreq:" and the hertz, and with "mode:" and the mode.
class SdrDxUdpLink : public ReceiverLink {
    Q_OBJECT
public:
    using BroadcastAddressSource = std::function<QHostAddress()>;
    // Takes a copy of every message sent (the bytes and the destination port).
    using SentCopy = std::function<void(const QByteArray &bytes, int64_t port)>;

    // A main listener port below this is not used.
    static constexpr int64_t kLowestListenPort = 1024;

    // `broadcastAddress` names the address that non-loopback messages go to
    // (tests inject one); by default it is the broadcast address of the
    // first network interface that has one. `sentCopy` takes a copy of
    // every message sent.
    explicit SdrDxUdpLink(BroadcastAddressSource broadcastAddress = {}, SentCopy sentCopy = {},
                          QObject *parent = nullptr);
    ~SdrDxUdpLink() override;

    // The ports and the greeting (sent after each start, if any) that the
    // next start uses.
    void configure(const SdrDxUdpPorts &ports, const QString &greeting);
    // What the tuning texts begin with: the radio program's channel.
    void setChannelPrefix(const QString &prefix) { m_channelPrefix = prefix; }

    // Closes the main listener, then binds both listeners when the main
    // port can be used and sends the greeting.
    void start() override;
    // Closes the main listener; the second listener stays bound.
    void stop() override { close(); }
    void tune(double kHz) override;
    void setMode(int64_t mode) override;
    // Sends the text to 127.0.0.1 with loopback on, else to the broadcast address.
    void sendText(const QString &text) override;

    // Binds both listeners anew, each where its port can be used.
    void connect();
    void close();
    void sendDatagram(const SdrDxDatagram &datagram);
    void packetReceived(const QByteArray &text);

    QString sendAddress() const;
    int64_t lastErrorCode() const;

    // The main listener's local port while it is bound, else 0.
    quint16 boundPort() const;

private:
    void replaceListener(QPointer<SdrDxUdpListener> &slot, quint16 listenPort);

    QPointer<SdrDxUdpListener> m_mainListener;
    QPointer<SdrDxUdpListener> m_secondListener;
    BroadcastAddressSource m_broadcastAddress;
    SentCopy m_sentCopy;
    SdrDxUdpPorts m_ports;
    QString m_greeting;
    QString m_channelPrefix;
};

// The broadcast address of the first running IPv4 interface that has one,
// else the limited broadcast address.
QHostAddress interfaceBroadcastAddress();

} // namespace rv
