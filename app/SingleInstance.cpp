#include "app/SingleInstance.h"

#include "base/Guarded.h"
#include "base/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rv {

namespace {

const QString kLockFileName = QStringLiteral("rivadur.lock");
// The one request and its answer, each a line.
const QByteArray kFrontRequest = QByteArrayLiteral("front\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
// Longer than any line of the exchange: a peer that sends more is not read on.
constexpr qint64 kLongestLine = 64;
// Between two tries while the running copy cannot answer (it is starting or quitting).
constexpr std::chrono::milliseconds kRetryPause{100};

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString &settingsFolder, FrontRequest bringToFront)
    : m_folder(settingsFolder), m_lock(QDir(settingsFolder).filePath(kLockFileName)),
      m_bringToFront(std::move(bringToFront))
{
}

// The lock goes with the object; an exit without it (a crash) leaves a lock
// that the next start finds stale.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &settingsFolder)
{
    const QFileInfo folder(settingsFolder);
    const QString path = folder.exists() ? folder.canonicalFilePath() : QDir::cleanPath(folder.absoluteFilePath());
    const QString name = QStringLiteral("rivadur-") +
        QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // The session's private run-time folder; without one, the settings folder,
    // which is the user's own as well.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool runtimeUsable = QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir();
    return QDir(runtimeUsable ? runtime : settingsFolder).filePath(name);
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    QDir().mkpath(m_folder);
    bool damagedBefore = false;
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::Run;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcApp).noquote() << QStringLiteral("No lock could be made in %1; a second start with the "
                                                         "same settings would run a second copy.")
                                              .arg(QDir::toNativeSeparators(m_folder));
            return Claim::Run;
        }
        // Seen damaged on two passes, it is no lock being written either.
        const bool damaged = !lockNamesAProcess();
        if (damaged && damagedBefore && removeUnheldLock())
            continue;
        damagedBefore = damaged;
        if (askRunningCopy(deadline))
            return Claim::HandedOver;
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        QThread::msleep(kRetryPause.count());
    }
}

bool SingleInstance::lockNamesAProcess() const
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    return m_lock.getLockInfo(&pid, &hostName, &appName);
}

// A copy that holds the lock keeps a system lock on the file as well, taken
// before it writes its content; a file that nobody holds that way is removed.
bool SingleInstance::removeUnheldLock() const
{
    const QByteArray path = QFile::encodeName(m_lock.fileName());
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0;
    ::close(fd);
    if (removed)
        qCWarning(lcApp).noquote()
            << QStringLiteral("A damaged lock file %1 was removed.").arg(QDir::toNativeSeparators(m_lock.fileName()));
    return removed;
}

void SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket of that name is what a crashed copy left.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qCWarning(lcApp).noquote() << QStringLiteral("Other starts cannot reach this copy through %1 (%2): they "
                                                     "will say that the program is running already.")
                                          .arg(name, m_server->errorString());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this,
            [this] { runGuarded("SingleInstance", [this] { takeRequests(); }); });
    // Requests are answered from the event loop on; a start that comes earlier waits.
    QTimer::singleShot(0, this, [name] {
        qCDebug(lcApp).noquote() << "Other starts with these settings are answered through" << name;
    });
}

bool SingleInstance::askRunningCopy(const QDeadlineTimer &deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
    socket.write(kFrontRequest);
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kLongestLine && socket.waitForReadyRead(remainingMs(deadline)))
        answer += socket.readAll();
    return answer == kShownAnswer;
}

void SingleInstance::takeRequests()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket] { runGuarded("SingleInstance.answer", [this, socket] { answer(*socket); }); });
        // A peer that never finishes its request is not kept.
        QTimer::singleShot(kPatience, socket, [socket] { drop(socket); });
    }
}

void SingleInstance::answer(QLocalSocket &socket)
{
    if (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kLongestLine)
            drop(&socket);
        return;
    }
    const QByteArray request = socket.readLine(kLongestLine + 1);
    // The answer may run the event loop, in which a peer that gave up is dropped.
    const QPointer<QLocalSocket> peer(&socket);
    const bool shown = request == kFrontRequest && m_bringToFront();
    if (!peer)
        return;
    if (shown)
        socket.write(kShownAnswer);
    socket.disconnectFromServer();
}

} // namespace rv
