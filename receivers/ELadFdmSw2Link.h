#pragma once

#include "receivers/TcpReceiverLink.h"

namespace rv {

// The TCP link to the ELAD FDM-SW2 receiver program: ";"-ended ASCII
// commands. It learns the program's local oscillator and receivable span
// from the status reply and moves the local oscillator only when a tuning
// request lies outside that span; a request for the frequency the program
// already has sends nothing.
class ELadFdmSw2Link : public TcpReceiverLink {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 1893;
    // Longest reply kept; a longer one is dropped up to its ";".
    static constexpr qsizetype kMaxReplyLength = 4096;
    // The tuning window stays this far inside the span of a status reply.
    static constexpr int64_t kSpanMargin = 3000;

    explicit ELadFdmSw2Link(QObject *parent = nullptr);

    QByteArray recBuf;       // the reply being received
    int64_t loFreq = 0;      // Hz
    int64_t minFreq = 0;     // lowest Hz tuned without moving the local oscillator
    int64_t maxFreq = 0;     // highest such Hz
    int64_t minSpectrum = 0; // span edges as offsets from loFreq
    int64_t maxSpectrum = 0;
    int64_t currentFreq = 0; // last requested or reported, Hz

    void init() override;
    void sendFrequency(double kHz) override;
    void sendMode(int64_t mode) override;
    void pollReceiver() override;
    void sendCommand(const QByteArray &cmd);
    void setLocalOscillatorFrequency(int64_t hz);
    void readReplyText(const QByteArray &text);

private:
    void received(const QByteArray &bytes) override;
    void connectionBegan() override;
    void parseReplies();
    // Adds a piece of the reply under way, dropping a reply that grows too long.
    void appendToReply(QByteArrayView piece);

    bool m_droppingOverlongReply = false;
};

} // namespace rv
