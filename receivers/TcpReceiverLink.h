#pragma once

#include "receivers/ReceiverLink.h"
#include "receivers/ReconnectBackoff.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace rv {

// How often a TCP link polls its receiver program and sends a queued
// command, and how long it waits before it tries a lost program again.
struct TcpLinkPace {
    std::chrono::milliseconds poll{1000};
    std::chrono::milliseconds send{100};
    std::chrono::milliseconds firstRetryWait{1000};
    std::chrono::milliseconds longestRetryWait{30000};
};

// What the ELAD FDM-SW2 and SDR# net remote links have in common: a TCP
// client socket with a send queue that a timer drains one command at a time
// (every 100 ms), a poll of the receiver program (every second), and an
// active state without which nothing is queued, sent or parsed. Starting
// connects to the program's address and makes the link active; stopping
// only makes it inactive (the connection stays). What arrives is read at
// most kBytesPerTurn at a time, one read per turn of the event loop, so that
// a peer that floods the link never holds up the windows.
//
// While the link is active, a receiver program that is not running yet, or
// that ends or restarts, is tried again and again, after waits that double
// from the pace's first to its longest; the log says when the connection
// is lost and when it is made. Each new connection gets the last tuning asked
// since the link was started, so a receiver program that restarts is tuned
// back.
class TcpReceiverLink : public ReceiverLink {
    Q_OBJECT
public:
    static constexpr qint64 kBytesPerTurn = 64 * 1024;

    ~TcpReceiverLink() override;

    // Where the next start connects: the receiver program's computer and port.
    void setProgramAddress(const QString &address, quint16 port);

    // Connects to the program's address without waiting (a connection to the
    // same place that is open or opening is kept, any other is dropped first),
    // makes the poll and send timers where missing and makes the link active.
    void start() override;
    void stop() override;
    void tune(double kHz) override;
    void setMode(int64_t mode) override;

    bool isActive() const { return m_active; }
    bool retryPending() const { return m_retryTimer.isActive(); }
    QAbstractSocket::SocketState socketState() const { return m_socket.state(); }

protected:
    // `name` begins the link's lines in the log ("Elad", "Sdr#").
    TcpReceiverLink(QString name, TcpLinkPace pace, QObject *parent);

    // Appends a whole command to the queue while the link is active.
    void queue(const QByteArray &command);

    // Makes the poll and send timers where missing and makes the link active.
    virtual void activate();
    virtual void sendFrequency(double kHz) = 0;
    virtual void sendMode(int64_t mode) = 0;
    virtual void pollReceiver() = 0; // the poll, at the pace's period

    // Handles the text of one read; called only while the link is active.
    virtual void received(const QByteArray &bytes) = 0;
    // A connection began: nothing read before belongs to what comes now (a
    // connection that ended may still have bytes waiting to be read), and
    // the receiver program may be another one or the same one started again.
    virtual void connectionBegan() { }

private:
    void connectToProgram();
    void sendQueuedCommand(); // writes the oldest queued command
    void dataArrived();
    void readOnNextTurn();
    void socketFailed();
    void socketStateChanged(QAbstractSocket::SocketState state);
    void connected();
    void disconnected();
    void retryLater();
    void retry();
    void retune();
    QString peer() const;
    QTimer *makeTimer(std::chrono::milliseconds period, void (TcpReceiverLink::*action)(), const char *name);

    QTcpSocket m_socket;
    QString m_name;
    TcpLinkPace m_pace;
    QString m_address; // the receiver program's computer
    quint16 m_port = 0;
    bool m_active = false;
    QList<QByteArray> m_sendQueue; // oldest command first, each exactly as written
    ReconnectBackoff m_retryWaits;
    QPointer<QTimer> m_pollTimer;
    QPointer<QTimer> m_sendTimer;
    QTimer m_retryTimer;
    bool m_readScheduled = false;
    bool m_connected = false;
    // The last tuning asked since the link was started, for a new connection.
    std::optional<double> m_lastKHz;
    std::optional<int64_t> m_lastMode;
};

} // namespace rv
