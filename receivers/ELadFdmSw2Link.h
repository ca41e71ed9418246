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

    explicit ELadFdmSw2Link(TcpLinkPace pace = {}, QObject *parent = nullptr);

    // Reads the text of one read: replies end with ";" and may arrive in
    // pieces or several in one read.
    void readReplyText(const QByteArray &text);

private:
    void activate() override;
    void sendFrequency(double kHz) override;
    void sendMode(int64_t mode) override;
    void pollReceiver() override;
    void received(const QByteArray &bytes) override;
    void connectionBegan() override;
    void sendCommand(const QByteArray &command);
    void moveLocalOscillator(int64_t hz);
    void parseReply();
    // Adds a piece of the reply under way, dropping a reply that grows too long.
    void appendToReply(QByteArrayView piece);

    QByteArray m_reply; // the reply being received
    bool m_droppingOverlongReply = false;
    // The frequencies tuned without moving the local oscillator, lowest and highest.
    int64_t m_lowestTunedHz = 0;
    int64_t m_highestTunedHz = 0;
    // The program's receivable span as offsets from its local oscillator.
    int64_t m_spanBelowHz = 0;
    int64_t m_spanAboveHz = 0;
    int64_t m_frequencyHz = 0; // last requested or reported
};

} // namespace rv
