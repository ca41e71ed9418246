#pragma once

#include "receivers/ReceiverLink.h"
#include "receivers/ReconnectBackoff.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace rv {

// What the ELAD FDM-SW2 and SDR# net remote links have in common: a TCP
// client socket with a send queue that a 100 ms timer drains one command at
// a time, a poll of the receiver program every second, and an `active` flag
// without which nothing is queued, sent or parsed. Starting connects to
// `address` and `port` and makes the link active; stopping only makes it
// inactive (the connection stays). What arrives is read at most
// kBytesPerTurn at a time, one read per turn of the event loop, so that a
// peer that floods the link never holds up the windows.
//
// While the link is active, a receiver program that is not running yet, or
// that ends or restarts, is tried again and again, after waits that double
// from `retryWaits`' first to its longest; the log says when the connection
// is lost and when it is made. Each new connection gets the last tuning asked
// since the link was started, so a receiver program that restarts is tuned
// back.
class TcpReceiverLink : public ReceiverLink {
    Q_OBJECT
public:
    static constexpr int kPollPeriodMs = 1000;
    static constexpr int kSendPeriodMs = 100;
    static constexpr qint64 kBytesPerTurn = 64 * 1024;
    static constexpr std::chrono::milliseconds kFirstRetryWait{1000};
    static constexpr std::chrono::milliseconds kLongestRetryWait{30000};

    QString address; // the receiver program's computer
    quint16 port = 0;
    bool active = false;
    QList<QByteArray> sendBuf; // oldest command first, each exactly as written
    ReconnectBackoff retryWaits{kFirstRetryWait, kLongestRetryWait};

    ~TcpReceiverLink() override;

    void start() override;
    void stop() override;
    void tune(double kHz) override;
    void setMode(int64_t mode) override;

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
    bool retryPending() const { return m_retryTimer.isActive(); }
    QAbstractSocket::SocketState socketState() const { return m_socket.state(); }

protected:
    // `name` begins the link's lines in the log ("Elad", "Sdr#").
    explicit TcpReceiverLink(QString name, QObject *parent = nullptr);

    // Appends a whole command to the queue while the link is active.
    void queue(const QByteArray &command);

    // Handles the text of one read; called only while the link is active.
    virtual void received(const QByteArray &bytes) = 0;
    // A connection began: nothing read before belongs to what comes now (a
    // connection that ended may still have bytes waiting to be read), and
    // the receiver program may be another one or the same one started again.
    virtual void connectionBegan() { }

private:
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
    QTimer *makeTimer(int periodMs, void (TcpReceiverLink::*action)(), const char *name);

    QTcpSocket m_socket;
    QString m_name;
    QPointer<QTimer> theTimer;
    QPointer<QTimer> sendTimer;
    QTimer m_retryTimer;
    bool m_readScheduled = false;
    bool m_connected = false;
    // The last tuning asked since the link was started, for a new connection.
    std::optional<double> m_lastKHz;
    std::optional<int64_t> m_lastMode;
};

} // namespace rv
