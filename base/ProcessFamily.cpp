#include "base/ProcessFamily.h"

#include <QByteArrayList>
#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rv {

namespace {

struct ProcessEntry {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    quint64 startTime = 0; // clock ticks after boot
    bool ended = false;    // waits to be reaped
};

// A small file of /proc, read with plain system calls: the process table is
// read often and whole, so no stat of each entry and no buffering layer.
QByteArray readProcFile(qint64 pid, const char *name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/%s", static_cast<long long>(pid), name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray content;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// "pid (name) state parent group ...": the name may hold blanks and brackets.
std::optional<ProcessEntry> entryOf(qint64 pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // Fields from the state on: 0 state, 1 parent, 2 group, ..., 19 start time.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    return ProcessEntry{pid, fields[1].toLongLong(), fields[2].toLongLong(), fields[19].toULongLong(),
                        fields[0] == "Z" || fields[0] == "X"};
}

// Every other process the kernel lists.
std::vector<ProcessEntry> processTable()
{
    std::vector<ProcessEntry> table;
    const qint64 self = ::getpid();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return table;
    while (const dirent *item = ::readdir(proc)) {
        char *end = nullptr;
        const long long pid = std::strtoll(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        if (const std::optional<ProcessEntry> entry = entryOf(pid))
            table.push_back(*entry);
    }
    ::closedir(proc);
    return table;
}

// Whether the process's environment holds `entry` ("NAME=value") whole.
// Processes of other users cannot be read and never do.
bool carries(qint64 pid, const QByteArray &entry)
{
    const QByteArray environment = readProcFile(pid, "environ");
    for (qsizetype start = 0; start < environment.size();) {
        qsizetype end = environment.indexOf('\0', start);
        if (end < 0)
            end = environment.size();
        if (QByteArrayView(environment).sliced(start, end - start) == entry)
            return true;
        start = end + 1;
    }
    return false;
}

// Whether one of the process's open files is the one /proc shows as `link`
// ("pipe:[<inode>]"). Processes of other users cannot be read and never do.
bool holds(qint64 pid, const QByteArray &link)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/fd", static_cast<long long>(pid));
    DIR *files = ::opendir(path);
    if (!files)
        return false;
    const int folder = ::dirfd(files);
    bool found = false;
    char target[64];
    while (const dirent *item = found ? nullptr : ::readdir(files)) {
        const ssize_t length = ::readlinkat(folder, item->d_name, target, sizeof target);
        found = length == link.size() && QByteArrayView(target, length) == link;
    }
    ::closedir(files);
    return found;
}

struct FamilyMarks {
    qint64 group = 0;            // the process group the command leads
    QByteArray environmentEntry; // "<variable>=<tag>"
    QByteArray markerLink;       // the marker pipe as /proc/<pid>/fd shows it
    quint64 since = 0;           // only processes started then or later carry the others
};

bool isMarked(const ProcessEntry &entry, const FamilyMarks &marks)
{
    if (marks.group > 0 && entry.group == marks.group)
        return true;
    return entry.startTime >= marks.since &&
        ((!marks.markerLink.isEmpty() && holds(entry.pid, marks.markerLink)) ||
         carries(entry.pid, marks.environmentEntry));
}

// The running processes that bear one of the marks, with their descendants.
std::vector<ProcessEntry> runningFamily(const FamilyMarks &marks)
{
    const std::vector<ProcessEntry> table = processTable();
    std::unordered_multimap<qint64, const ProcessEntry *> children;
    std::vector<const ProcessEntry *> pending;
    for (const ProcessEntry &entry : table) {
        children.emplace(entry.parent, &entry);
        if (isMarked(entry, marks))
            pending.push_back(&entry);
    }
    std::unordered_set<qint64> seen;
    std::vector<ProcessEntry> running;
    while (!pending.empty()) {
        const ProcessEntry *entry = pending.back();
        pending.pop_back();
        if (!seen.insert(entry->pid).second)
            continue;
        if (!entry->ended)
            running.push_back(*entry);
        const auto [first, last] = children.equal_range(entry->pid);
        for (auto child = first; child != last; ++child)
            pending.push_back(child->second);
    }
    return running;
}

std::atomic<int> commandsTagged{0};

} // namespace

const QString ProcessFamily::kTagVariable = QStringLiteral("RIVADUR_COMMAND");

ProcessFamily::ProcessFamily()
    : m_tag(QStringLiteral("%1-%2").arg(::getpid()).arg(++commandsTagged)),
      m_environmentEntry((kTagVariable + u'=' + m_tag).toLocal8Bit())
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return; // the group and the tag still find the family
    m_markerRead = ends[0];
    m_markerWrite = ends[1];
    struct stat status = {};
    if (::fstat(m_markerRead, &status) == 0)
        m_markerLink = "pipe:[" + QByteArray::number(quint64(status.st_ino)) + ']';
}

ProcessFamily::~ProcessFamily()
{
    for (int end : {m_markerRead, m_markerWrite})
        if (end >= 0)
            ::close(end);
}

void ProcessFamily::enterInChild() const noexcept
{
    ::setpgid(0, 0);
    if (m_markerWrite >= 0)
        ::fcntl(m_markerWrite, F_SETFD, 0);
}

std::vector<qint64> ProcessFamily::members() const
{
    std::vector<qint64> pids;
    for (const ProcessEntry &entry : runningFamily({m_group, m_environmentEntry, m_markerLink, m_startTime}))
        pids.push_back(entry.pid);
    return pids;
}

bool ProcessFamily::signalAll(int signalNumber) const
{
    const std::vector<ProcessEntry> running = runningFamily({m_group, m_environmentEntry, m_markerLink, m_startTime});
    // The group in one go while it has members, so that one forking meanwhile is reached too.
    if (m_group > 0 &&
        std::any_of(running.begin(), running.end(), [this](const ProcessEntry &e) { return e.group == m_group; }))
        ::kill(-static_cast<pid_t>(m_group), signalNumber);
    for (const ProcessEntry &entry : running)
        ::kill(static_cast<pid_t>(entry.pid), signalNumber);
    return !running.empty();
}

void ProcessFamily::setGroup(qint64 groupId)
{
    if (m_markerWrite >= 0)
        ::close(m_markerWrite);
    m_markerWrite = -1;
    m_group = groupId;
    // Whatever carries the tag was started by the group's first process or after it.
    const std::optional<ProcessEntry> leader = groupId > 0 ? entryOf(groupId) : std::nullopt;
    m_startTime = leader ? leader->startTime : 0;
}

void ProcessFamily::killAll(std::chrono::milliseconds patience) const
{
    // Nothing found twice in a row: a process caught starting a program may
    // show neither its group nor its tag for that moment.
    const QDeadlineTimer deadline(patience);
    for (int nothingFound = 0; nothingFound < 2 && !deadline.hasExpired();) {
        nothingFound = signalAll(SIGKILL) ? 0 : nothingFound + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace rv
