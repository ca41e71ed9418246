#pragma once

#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace rv {

// One running copy of the program per settings folder. The copy that runs
// holds a lock file in the folder and listens on a local socket named from the
// folder's path; a later start with the same folder finds the lock held, asks
// the running copy to bring its window to the front and ends. Copies with
// different settings folders (other users, other HOMEs) never see each other.
// A lock left by a copy that crashed is taken over, and so is its socket; a
// damaged lock that no copy holds is removed, however new it is.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Run,        // this copy runs (also when the folder can hold no lock: it then runs unguarded)
        HandedOver, // the running copy brought its window to the front; this one ends
        NoAnswer,   // a copy holds the lock but did not answer in time (it may hang)
    };

    // Asked on the running copy when another start wants it in front: true
    // once it has brought its window forward, false while it cannot (it is
    // quitting); the other start then waits for it to end and runs itself.
    using FrontRequest = std::function<bool()>;

    // How long a start waits for the running copy to answer.
    static constexpr std::chrono::milliseconds kPatience{10000};

    SingleInstance(const QString &settingsFolder, FrontRequest bringToFront);
    ~SingleInstance() override;

    // Takes the lock and begins answering other starts, or asks the copy that
    // holds it. Blocks for at most `patience`; needs no event loop (the
    // answers need the running copy's).
    Claim claim(std::chrono::milliseconds patience = kPatience);

    // The local socket of the copy that runs with `settingsFolder`.
    static QString serverName(const QString &settingsFolder);

private:
    // Whether the lock file says which process holds it; one that does not
    // (cut short, overwritten) is damaged.
    bool lockNamesAProcess() const;
    bool removeUnheldLock() const;
    void listen();
    bool askRunningCopy(const QDeadlineTimer &deadline) const;
    void takeRequests();
    void answer(QLocalSocket &socket);

    QString m_folder;
    QLockFile m_lock;
    FrontRequest m_bringToFront;
    QLocalServer *m_server = nullptr;
};

} // namespace rv
