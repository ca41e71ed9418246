#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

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
// limit, or cannot be reached, is left alone for the run, and what would use
// it does without.
class BusConnections : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerLimitMs = 5000;

    explicit BusConnections(int answerLimitMs = kAnswerLimitMs, QObject *parent = nullptr);

    // Asks both buses, the first time; `then` runs on this thread once each
    // has answered or not (at once when they have).
    void whenAnswered(std::function<void()> then);
    bool asked() const { return m_asked; }
    bool isReady() const { return m_owed == 0 && m_asked; }
    // The bus's connection; a disconnected one for a bus that did not answer,
    // and before the answers.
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

private:
    void ask(const QString &address, bool &answered);
    void answer(bool &answered, bool yes);

    int m_answerLimitMs;
    bool m_asked = false;
    int m_owed = 0;
    bool m_sessionAnswered = false;
    bool m_systemAnswered = false;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace rv
