// One running copy per settings folder. A second start runs on a thread of its
// own, as a second process would, while this thread's event loop lets the
// running copy answer.
#include "app/SingleInstance.h"
#include "LogCapture.h"
#include "PermissionsApply.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

using rv::SingleInstance;
using Claim = SingleInstance::Claim;
using namespace std::chrono_literals;

namespace {

// A start with `folder` on another thread.
class SecondStart {
public:
    explicit SecondStart(const QString &folder, std::chrono::milliseconds patience = SingleInstance::kPatience)
        : m_thread(QThread::create([this, folder, patience] {
              SingleInstance second(folder, [] { return true; });
              m_claim = second.claim(patience);
          }))
    {
        m_thread->start();
    }
    ~SecondStart() { m_thread->wait(); }

    bool finished() const { return m_thread->isFinished(); }

    // What it came to; the event loop runs until then.
    Claim claim()
    {
        EXPECT_TRUE(waitFor([this] { return m_thread->isFinished(); }, 30000)) << "the start never ended";
        m_thread->wait();
        return m_claim;
    }

private:
    Claim m_claim = Claim::NoAnswer;
    std::unique_ptr<QThread> m_thread;
};

// A running copy that counts the requests to come forward and answers each
// with `answers`.
struct RunningCopy {
    explicit RunningCopy(const QString &folder, bool answers = true)
        : instance(folder, [this, answers] {
              ++requests;
              return answers;
          })
    {
        EXPECT_EQ(instance.claim(), Claim::Run);
    }
    int requests = 0;
    SingleInstance instance;
};

} // namespace

TEST(SingleInstance, ASecondStartWithTheSameFolderBringsTheRunningCopyForward)
{
    QTemporaryDir home;
    const QString folder = home.filePath(".config/rivadur"); // made by the first start
    RunningCopy first(folder);
    EXPECT_TRUE(QFileInfo::exists(folder + "/rivadur.lock"));
    for (int start = 1; start <= 2; ++start) {
        EXPECT_EQ(SecondStart(folder).claim(), Claim::HandedOver) << "start " << start;
        EXPECT_EQ(first.requests, start);
    }
    // The same folder reached through a link is the same settings.
    ASSERT_TRUE(QFile::link(folder, home.filePath("linked")));
    EXPECT_EQ(SecondStart(home.filePath("linked")).claim(), Claim::HandedOver);
    EXPECT_EQ(first.requests, 3);
}

TEST(SingleInstance, CopiesWithDifferentFoldersNeverMeet)
{
    QTemporaryDir one, other;
    EXPECT_NE(SingleInstance::serverName(one.path()), SingleInstance::serverName(other.path()));
    RunningCopy first(one.path());
    RunningCopy second(other.path()); // runs at once, without asking the first
    EXPECT_EQ(SecondStart(other.path()).claim(), Claim::HandedOver);
    EXPECT_EQ(first.requests, 0);
    EXPECT_EQ(second.requests, 1);
}

// A copy that is quitting (it still writes its preferences) brings nothing
// forward; the start waits for it to end and then runs, with the preferences
// it left.
TEST(SingleInstance, AStartWaitsForAQuittingCopyAndThenRuns)
{
    QTemporaryDir folder;
    auto quitting = std::make_unique<RunningCopy>(folder.path(), false);
    SecondStart next(folder.path());
    ASSERT_TRUE(waitFor([&] { return quitting->requests > 0; }));
    quitting.reset();
    EXPECT_EQ(next.claim(), Claim::Run);
}

// The running copy cannot answer while its event loop is held up, as in a
// copy that hangs: the start ends when its patience runs out, and says so.
TEST(SingleInstance, ACopyThatDoesNotAnswerIsToldApartFromOneThatDid)
{
    QTemporaryDir folder;
    RunningCopy hanging(folder.path());
    SingleInstance start(folder.path(), [] { return true; });
    EXPECT_EQ(start.claim(300ms), Claim::NoAnswer);

    // Nor does one whose socket is gone.
    ASSERT_TRUE(QFile::remove(SingleInstance::serverName(folder.path())));
    EXPECT_EQ(SecondStart(folder.path(), 300ms).claim(), Claim::NoAnswer);
}

// Only the one request brings the copy forward; a peer that sends anything
// else, or more than a line, is answered with nothing and let go.
TEST(SingleInstance, OtherWordsOnTheSocketBringNothingForward)
{
    QTemporaryDir folder;
    RunningCopy first(folder.path());
    for (const QByteArray &words : {QByteArray("hello\n"), QByteArray("front"), QByteArray(200, 'x')}) {
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::serverName(folder.path()));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(words);
        const bool unfinished = !words.endsWith('\n') && words.size() <= 64; // waited for, up to the patience
        QByteArray answer;
        const bool letGo = waitFor(
            [&] {
                answer += peer.readAll();
                return peer.state() == QLocalSocket::UnconnectedState;
            },
            unfinished ? 300 : 5000);
        EXPECT_EQ(answer, "") << words.toStdString();
        EXPECT_EQ(letGo, !unfinished) << words.toStdString();
    }
    EXPECT_EQ(first.requests, 0);
    EXPECT_EQ(SecondStart(folder.path()).claim(), Claim::HandedOver) << "the copy still answers";
}

// A crashed copy leaves its socket behind; the next copy replaces it.
TEST(SingleInstance, ASocketLeftBehindIsTakenOver)
{
    QTemporaryDir folder;
    QFile leftOver(SingleInstance::serverName(folder.path()));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    RunningCopy first(folder.path());
    EXPECT_EQ(SecondStart(folder.path()).claim(), Claim::HandedOver);
}

// A settings folder that holds no lock (read-only) does not keep the program
// from starting; it says that a second start would not be caught.
TEST(SingleInstance, AFolderThatCannotHoldTheLockStillRuns)
{
    QTemporaryDir home;
    const QString folder = home.filePath("rivadur");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    PermissionsApply permissions;
    LogCapture log;
    SingleInstance start(folder, [] { return true; });
    EXPECT_EQ(start.claim(), Claim::Run);
    EXPECT_TRUE(log.lines.join('\n').contains("No lock could be made")) << log.lines.join('\n').toStdString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A lock file cut short or overwritten names no process. Nobody holds it, so
// the next start runs at once, however new the file is; a damaged file that a
// running copy still holds keeps that copy the one that runs.
TEST(SingleInstance, ADamagedLockIsIgnoredWhateverItsAge)
{
    for (const QByteArray &damage : {QByteArray(), QByteArray("\n\n\n"), QByteArray("not a lock\x01\xff")}) {
        QTemporaryDir folder;
        QFile lock(folder.filePath("rivadur.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(damage);
        lock.close();
        SingleInstance start(folder.path(), [] { return true; });
        EXPECT_EQ(start.claim(300ms), Claim::Run) << damage.toStdString();
    }

    QTemporaryDir folder;
    RunningCopy first(folder.path());
    QFile lock(folder.filePath("rivadur.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write("damaged");
    lock.close();
    EXPECT_EQ(SecondStart(folder.path()).claim(), Claim::HandedOver);
    EXPECT_EQ(first.requests, 1);
}

// A running copy whose answer runs the event loop (a window that asks
// something as it opens) while the start that asked gives up: the dropped
// connection is gone when the answer comes, and nothing is written to it.
TEST(SingleInstance, AStartThatGaveUpDuringTheAnswerIsLeftAlone)
{
    QTemporaryDir folder;
    std::unique_ptr<SecondStart> impatient;
    SingleInstance running(folder.path(), [&] {
        QEventLoop loop; // as a modal box runs one
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (impatient->finished() && running.findChildren<QLocalSocket *>().isEmpty())
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    });
    ASSERT_EQ(running.claim(), Claim::Run);
    impatient = std::make_unique<SecondStart>(folder.path(), 300ms);
    EXPECT_EQ(impatient->claim(), Claim::NoAnswer);
    EXPECT_TRUE(running.findChildren<QLocalSocket *>().isEmpty());
}
