#pragma once

#include "receivers/TcpReceiverLink.h"

namespace rv {

// The TCP link to SDR#'s net remote: one JSON command per write, no
// terminator. Every tuning request is sent; the program's frequency result
// is searched for in each read by itself, and reported.
class SdrSharpNetRemoteLink : public TcpReceiverLink {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 3382;

    explicit SdrSharpNetRemoteLink(TcpLinkPace pace = {}, QObject *parent = nullptr);

private:
    void sendFrequency(double kHz) override;
    void sendMode(int64_t mode) override;
    void pollReceiver() override;
    void received(const QByteArray &bytes) override;
};

} // namespace rv
