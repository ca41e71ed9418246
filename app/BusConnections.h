#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace rv {

// The message buses of the run, reached only once they have answered. Qt's
// own connection to a bus waits for ever for one that accepts and never
// answers (a bus daemon that has stopped): where it is made and again as the
// program ends, deaf to quit signals. So each bus is first asked, on its
// socket and without waiting on this thread, for the first step of the
// handshake every bus answers; a bus that does not answer within the time
// limit, or cannot be reached, is done without until it answers.
//
// The limit counts only while this thread's event loop turns: a start that
// keeps the thread from its loop for longer (a loaded machine at login, a
// cold disk) costs no bus, whose answer waits to be read meanwhile. A bus
// that did not answer is asked again whenever the buses are wanted (a
// notification), and by itself every kAskAgainMs, each time within the limit;
// `answeredAgain` tells when it answers.
class BusConnections : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerLimitMs = 5000;
    static constexpr int kAskAgainMs = 60000;

    explicit BusConnections(int answerLimitMs = kAnswerLimitMs, int askAgainMs = kAskAgainMs,
                            QObject *parent = nullptr);

    // Asks each bus not asked yet, and each that did not answer, again;
    // `then` runs on this thread once each has answered or not (at once
    // when none is being asked).
    void whenAnswered(std::function<void()> then);
    bool asked() const;
    // No bus is being asked.
    bool isReady() const;
    // The bus's connection; a disconnected one for a bus that has not
    // answered (yet).
    QDBusConnection session() const;
    QDBusConnection system() const;

    // The socket of a bus address as the bus library reads it ("unix:path="
    // or "unix:abstract=", the first of several, escapes undone); none for
    // an address of another kind, which is then connected to unasked.
    struct Socket {
        QString name;
        bool abstract = false;
    };
    static std::optional<Socket> socketOf(const QString &address);
    // The address of each bus as the bus library finds it in the environment.
    static QString sessionAddress();
    static QString systemAddress();

signals:
    // A bus that had not answered answered when it was asked again.
    void answeredAgain();

private:
    enum class Answer { Unasked, Asking, Yes, No };
    struct Bus {
        QString (*address)();
        QString unconnectedName;
        Answer answer = Answer::Unasked;
        bool heardNothing = false; // the last ask had no answer
        bool silenceTold = false;
        QTimer askAgain;
    };

    void ask(Bus &bus);
    void settle(Bus &bus, bool yes);
    QDBusConnection connectionOf(const Bus &bus, QDBusConnection (*connectToBus)()) const;

    int m_answerLimitMs;
    std::array<Bus, 2> m_buses;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace rv
