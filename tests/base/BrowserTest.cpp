// Opening the browser through xdg-open, with a stand-in xdg-open first in
// PATH: its exit status tells whether a browser was started, and nothing the
// program does ends it or the browser it runs.
#include "base/Browser.h"

#include "AnsweringDialogs.h"
#include "ProcessEnded.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <memory>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Puts a shell script named xdg-open first in PATH while it lives. The script
// writes its process id to "xdg-open.pid" before its body runs.
class StandInXdgOpen {
public:
    explicit StandInXdgOpen(const QByteArray &body) : m_savedPath(qgetenv("PATH"))
    {
        QFile script(m_folder.filePath(QStringLiteral("xdg-open")));
        const QByteArray text = "#!/bin/sh\necho $$ > '" + path("xdg-open.pid").toUtf8() + "'\n" + body;
        EXPECT_TRUE(script.open(QIODevice::WriteOnly) && script.write(text) == text.size());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_folder.path().toUtf8() + ':' + m_savedPath);
    }
    ~StandInXdgOpen() { qputenv("PATH", m_savedPath); }

    QString path(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    // The process id the script wrote to that file, or 0 while there is none.
    qint64 pidIn(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }
    QByteArray contents(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

const QUrl kAddress(QStringLiteral("https://example.org/fax schedule.pdf?a=1&b=$(x)"));

// Opens the address through the stand-in and counts the failures it reports.
std::shared_ptr<int> openCounted(std::chrono::milliseconds watchFor = 10s)
{
    auto failures = std::make_shared<int>(0);
    EXPECT_TRUE(rv::openOnDesktop(kAddress, watchFor, [failures] { ++*failures; }));
    return failures;
}

// Once this failure is in, an earlier xdg-open that ended before it has been
// heard too.
void waitForALaterFailure()
{
    StandInXdgOpen failing("exit 3\n");
    const std::shared_ptr<int> failures = openCounted();
    ASSERT_TRUE(waitFor([&] { return *failures == 1; }));
}

} // namespace

TEST(Browser, XdgOpenThatFindsNoBrowserIsReported)
{
    for (const char *status : {"3", "4", "1"}) {
        StandInXdgOpen noBrowser(QByteArray("exit ") + status + '\n');
        const std::shared_ptr<int> failures = openCounted();
        EXPECT_TRUE(waitFor([&] { return *failures == 1; })) << "exit status " << status;
    }
}

TEST(Browser, XdgOpenGetsTheAddressAsOneWordAndSucceedsSilently)
{
    StandInXdgOpen opener("printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/arguments\"\n");
    const std::shared_ptr<int> failures = openCounted();
    ASSERT_TRUE(
        waitFor([&] { return opener.pidIn("xdg-open.pid") > 0 && processEnded(opener.pidIn("xdg-open.pid")); }));
    EXPECT_EQ(opener.contents("arguments"), "1\n" + kAddress.toEncoded() + '\n');
    waitForALaterFailure();
    EXPECT_EQ(*failures, 0);
}

// Plain xdg-open runs the browser in the foreground and ends with it: once the
// watch is over it and the browser run on, in a session of their own, and
// how they end later is not reported.
TEST(Browser, ABrowserStillRunningAfterTheWatchRunsOnAndItsEndIsNotReported)
{
    StandInXdgOpen opener("sleep 600 &\necho $! > \"$(dirname \"$0\")/browser.pid\"\nwait\nexit 1\n");
    constexpr auto kWatch = 300ms;
    QElapsedTimer sinceOpened;
    sinceOpened.start();
    const std::shared_ptr<int> failures = openCounted(kWatch);
    ASSERT_TRUE(waitFor([&] { return opener.pidIn("browser.pid") > 0; }));
    const qint64 xdgOpen = opener.pidIn("xdg-open.pid");
    const qint64 browser = opener.pidIn("browser.pid");
    EXPECT_EQ(::getsid(pid_t(xdgOpen)), xdgOpen) << "a session of its own";
    waitFor([&] { return sinceOpened.elapsed() > 3 * kWatch.count(); });
    EXPECT_FALSE(processEnded(browser));
    EXPECT_FALSE(processEnded(xdgOpen));

    ::kill(pid_t(browser), SIGTERM); // the user closes the browser
    ASSERT_TRUE(waitFor([&] { return processEnded(xdgOpen); }));
    waitForALaterFailure();
    EXPECT_EQ(*failures, 0);
}

// The message comes when xdg-open has ended, over no window once the window
// that asked is gone.
TEST(Browser, TheMessageOutlivesTheWindowThatAsked)
{
    StandInXdgOpen noBrowser("sleep 0.2\nexit 3\n");
    AnsweringDialogs dialogs;
    auto window = std::make_unique<QWidget>();
    EXPECT_TRUE(rv::openInBrowser(kAddress, window.get()));
    window.reset();
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.size() == 1; }));
    EXPECT_EQ(dialogs.messages[0],
              "No web browser could be started to open " + kAddress.toDisplayString() + ". Is one installed?");
}
