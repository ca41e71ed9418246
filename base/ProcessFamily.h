#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

namespace rv {

// Every process one started command has started, however far it strayed:
// the command's process group, every process that carries the command's tag
// in its environment, every process that holds the family's marker (one end
// of a pipe of its own, inherited through forks and program starts like any
// open file) and every descendant of those. A child that made a group or a
// session of its own, one whose parent has ended and one that cleared its
// environment are all still found, even one that did all of these. Found by
// reading /proc each time it is asked, so a process started a moment ago is
// included.
class ProcessFamily {
public:
    // The environment variable that carries the tag.
    static const QString kTagVariable;

    // A tag no other command of this run carries, and a marker of its own.
    ProcessFamily();
    ~ProcessFamily();
    ProcessFamily(const ProcessFamily &) = delete;
    ProcessFamily &operator=(const ProcessFamily &) = delete;

    QString tag() const { return m_tag; }
    // Run in the command's first process between fork and program start: it
    // leads a process group of its own and keeps the marker open across the
    // program start. Only async-signal-safe calls.
    void enterInChild() const noexcept;
    // The process group the command leads (its first process's id), once
    // started; this process lets go of the marker's end that the family holds.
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
    int m_markerRead = -1;         // kept open so that the pipe lives as long as the family
    int m_markerWrite = -1;        // the end every member inherits
    QByteArray m_markerLink;       // "pipe:[<inode>]", as /proc/<pid>/fd shows the marker
    qint64 m_group = 0;
    quint64 m_startTime = 0; // the group's first process's, in clock ticks after boot
};

} // namespace rv
