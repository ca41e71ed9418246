#pragma once

#include "receivers/TcpReceiverLink.h"

namespace rv {

// The TCP link to SDR#'s net remote: one JSON command per write, no
// terminator. Every tuning request is sent; the program's frequency result
// is searched for in each read by itself.
class SdrSharpNetRemoteLink : public TcpReceiverLink {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 3382;

    explicit SdrSharpNetRemoteLink(QObject *parent = nullptr);

    double currentFreq = 0.0; // Hz, always whole

    void sendFrequency(double kHz) override;
    void sendMode(int64_t mode) override;
    void pollReceiver() override;
    void sendCommand(const QByteArray &cmd);

private:
    void received(const QByteArray &bytes) override;
};

} // namespace rv
