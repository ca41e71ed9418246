#pragma once

#include "receivers/ReceiverLink.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>

namespace rv {

// What the ELAD FDM-SW2 and SDR# net remote links have in common: a TCP
// client socket with a send queue that a 100 ms timer drains one command at
// a time, a poll of the receiver program every second, and an `active` flag
// without which nothing is queued, sent or parsed. Starting connects to
// `address` and `port` and makes the link active; stopping only makes it
// inactive (the connection stays). What arrives is read at most
// kBytesPerTurn at a time, one read per turn of the event loop, so that a
// peer that floods the link never holds up the windows.
class TcpReceiverLink : public ReceiverLink {
    Q_OBJECT
public:
    static constexpr int kPollPeriodMs = 1000;
    static constexpr int kSendPeriodMs = 100;
    static constexpr qint64 kBytesPerTurn = 64 * 1024;

    QString address; // the receiver program's computer
    quint16 port = 0;
    bool active = false;
    QList<QByteArray> sendBuf; // oldest command first, each exactly as written

    void start() override;
    void stop() override;
    void tune(double kHz) override { sendFrequency(kHz); }
    void setMode(int64_t mode) override { sendMode(mode); }

    // Connects to `address` and `port` without waiting. A connection to the
    // same place that is open or opening is kept; any other is dropped first.
    void connectToProgram();

    // Makes the poll and send timers where missing and makes the link active.
    virtual void init();

    virtual void sendFrequency(double kHz) = 0;
    virtual void sendMode(int64_t mode) = 0;

    virtual void pollReceiver() = 0; // the poll, every second
    void sendQueuedCommand();        // writes the oldest queued command

    bool hasTimers() const { return theTimer && sendTimer; }
    QAbstractSocket::SocketState socketState() const { return m_socket.state(); }

protected:
    // `errorLine` begins the diagnostic line of a socket error.
    explicit TcpReceiverLink(QString errorLine, QObject *parent = nullptr);

    // Appends a whole command to the queue while the link is active.
    void queue(const QByteArray &command);

    // Handles the text of one read; called only while the link is active.
    virtual void received(const QByteArray &bytes) = 0;
    // A connection began: nothing read before belongs to what comes now. (A
    // connection that ended may still have bytes waiting to be read.)
    virtual void connectionBegan() { }

private:
    void dataArrived();
    void readOnNextTurn();
    void socketFailed();
    QTimer *makeTimer(int periodMs, void (TcpReceiverLink::*action)(), const char *name);

    QTcpSocket m_socket;
    QString m_errorLine;
    QPointer<QTimer> theTimer;
    QPointer<QTimer> sendTimer;
    bool m_readScheduled = false;
};

} // namespace rv
