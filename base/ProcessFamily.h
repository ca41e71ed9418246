#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

namespace rv {

// Every process one started command has started, however far it strayed:
// the command's process group, every process that carries the command's tag
// in its environment (inherited through forks and program starts, so a child
// that made a group or a session of its own, and one whose parent has ended,
// is still found), and every descendant of those. Found by reading /proc each
// time it is asked, so a process started a moment ago is included.
class ProcessFamily {
public:
    // The environment variable that carries the tag.
    static const QString kTagVariable;

    // A tag no other command of this run carries.
    ProcessFamily();

    QString tag() const { return m_tag; }
    // The process group the command leads (its first process's id), once started.
    void setGroup(qint64 groupId);

    // The members still running (ended ones that wait to be reaped are not
    // counted), never this process.
    std::vector<qint64> members() const;
    // Sends the signal to every member; answers whether there was any.
    bool signalAll(int signalNumber) const;
    // Kills every member, again and again while new ones turn up, until none
    // is left or `patience` has passed.
    void killAll(std::chrono::milliseconds patience) const;

private:
    QString m_tag;
    QByteArray m_environmentEntry; // "<variable>=<tag>"
    qint64 m_group = 0;
    quint64 m_startTime = 0; // the group's first process's, in clock ticks after boot
};

} // namespace rv
