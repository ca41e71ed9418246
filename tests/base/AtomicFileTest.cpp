/*
 * Tests rv::AtomicFile::write, which replaces the file at a path either with given bytes or with
 * what a fill callback writes into a QIODevice, and reports in an AtomicWriteResult whether it
 * wrote and, if not, why. The fixture gives each test a fresh temporary folder whose one file is
 * "settings", with helpers to place it, read it back and list the folder. The tests check that a
 * successful write swaps the whole file in by rename. They also check that a failed fill, a
 * missing folder, a file size limit or a full tmpfs keep the old contents. The tmpfs case runs in
 * a forked child, so its mount namespace never touches the test process.
 */
#include "FileSizeLimit.h"

#include "base/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using rv::AtomicFile;
using rv::AtomicWriteResult;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    // The one file each test writes; QTemporaryDir removes the folder and everything in it when
    // the fixture goes.
    QString path() const { return m_dir.filePath("settings"); }

    // ASSERT in a void helper only returns from the helper, so the calling test carries on, though
    // gtest still marks it failed.
    void place(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray contents() const
    {
        QFile file(path());
        // A file that cannot be opened reads as the marker "(no file)", so a test can tell a
        // missing file from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    // Lists only plain files, so a temporary file left beside "settings" shows up as an extra
    // entry.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    QTemporaryDir m_dir;
};

// Writes `bytes` in small pieces, as an image encoder does.
AtomicFile::Fill inPieces(const QByteArray &bytes)
{
    // Captures the bytes by value, so the fill stays valid after the caller's array is gone; 1000
    // bytes go out as ten writes of 100, and mid clips a last piece that is shorter.
    return [bytes](QIODevice &device) {
        for (qsizetype at = 0; at < bytes.size(); at += 100) {
            if (device.write(bytes.mid(at, 100)) < 0)
                return device.errorString();
        }
        // An empty string means no error; a non-empty one becomes the result's error, as the test
        // whose encoder gives up shows.
        return QString();
    };
}

} // namespace

TEST_F(AtomicFileTest, ReplacesTheFileWholeByRenaming)
{
    place("old content");
    // Opened before the write, so this handle keeps the old file; if the new file is renamed over
    // the path, the handle still reads the old content.
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));

    const AtomicWriteResult result = AtomicFile::write(path(), QByteArray("new"));
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(contents(), "new");
    EXPECT_EQ(before.readAll(), "old content") << "the old file is replaced, never rewritten in place";
    EXPECT_EQ(files(), QStringList{"settings"}) << "no temporary file is left behind";

    // The result is tested as a truth value here, true when the file was written.
    ASSERT_TRUE(AtomicFile::write(path(), inPieces(QByteArray(1000, 'x'))));
    EXPECT_EQ(contents(), QByteArray(1000, 'x'));
}

// QSaveFile on its own reports success here and leaves an empty or cut file.
TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    // 4000 bytes is four times the 1000-byte limit set below, so each case must hit it, whether in
    // one write or forty of 100.
    const QByteArray larger(4000, 'n');
    struct Case {
        const char *what;
        bool oldFile;
        AtomicFile::Fill fill;
    } cases[] = {
        {"one write over an old file", true, [&](QIODevice &d) { return d.write(larger) < 0 ? d.errorString() : ""; }},
        {"many small writes over an old file", true, inPieces(larger)},
        {"a new file", false, inPieces(larger)},
    };
    // Each case starts from no file or from the old content alone, so nothing from one case
    // carries into the next.
    for (const Case &c : cases) {
        QFile::remove(path());
        if (c.oldFile)
            place("old content");
        AtomicWriteResult result;
        {
            // The limit ends with the block, before the file is read back and the folder listed.
            FileSizeLimit full(1000);
            result = AtomicFile::write(path(), c.fill);
        }
        EXPECT_FALSE(result.written) << c.what;
        EXPECT_TRUE(result.error.contains("too large", Qt::CaseInsensitive))
            << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(contents(), c.oldFile ? QByteArray("old content") : QByteArray("(no file)")) << c.what;
        EXPECT_EQ(files().size(), c.oldFile ? 1 : 0) << c.what << ": no temporary file is left behind";
    }
    FileSizeLimit full(1000);
    EXPECT_FALSE(AtomicFile::write(path(), larger)) << "the plain bytes variant checks as well";
}

namespace {
// How a write on a tiny file system that fills up ended, as the exit status of the process that tried it.
enum FullDiskOutcome { Refused = 0, NoTinyFileSystem, ReportedWritten, OtherReason, OldFileChanged };

// Mounts a 16 kB tmpfs on `folder` in a mount namespace of this process's
// own and replaces a file on it by one far larger than the file system.
FullDiskOutcome replaceOnATinyFileSystem(const QString &folder)
{
    // Runs only in the forked child. unshare gives it a mount namespace of its own, and making "/"
    // recursively private keeps the tmpfs mount out of the parent's view. If any step fails, for
    // example because the process may not mount, the outcome is NoTinyFileSystem and the test is
    // skipped.
    const QByteArray where = QFile::encodeName(folder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") != 0)
        return NoTinyFileSystem;
    const QString path = QDir(folder).filePath("settings");
    QFile old(path);
    // "old content" is 11 bytes; the flush puts them in the file before it is replaced.
    if (!old.open(QIODevice::WriteOnly) || old.write("old content") != 11 || !old.flush())
        return NoTinyFileSystem;
    // 64 kB is four times the 16 kB file system, so the write runs out of space.
    const AtomicWriteResult result = AtomicFile::write(path, QByteArray(64 * 1024, 'n'));
    QFile now(path);
    // If the file cannot be opened, readAll gives empty bytes and the outcome below is
    // OldFileChanged.
    now.open(QIODevice::ReadOnly);
    if (result.written)
        return ReportedWritten;
    if (!result.error.contains("No space left on device"))
        return OtherReason;
    return now.readAll() == "old content" ? Refused : OldFileChanged;
}
} // namespace

// A real file system that fills up, where the test may mount one: Qt 6.4's
// QSaveFile::commit() reported success there and left an empty file.
TEST_F(AtomicFileTest, ARealFullFileSystemKeepsTheOldFile)
{
    // The child's exit status carries its FullDiskOutcome; _exit ends the child without running
    // the atexit handlers of its copy of the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(replaceOnATinyFileSystem(m_dir.path()));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashed fails here, instead of its status being read as an outcome.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NoTinyFileSystem)
        GTEST_SKIP() << "no file system can be mounted here; the file size limit above stands in for it";
    EXPECT_EQ(WEXITSTATUS(status), Refused);
}

TEST_F(AtomicFileTest, AFailedFillOrFolderKeepsTheOldFile)
{
    place("old content");
    // The fill writes part of the data and then fails, so the partly written temporary file must
    // be discarded.
    const AtomicWriteResult refused = AtomicFile::write(path(), [](QIODevice &device) {
        device.write("half of it");
        return QStringLiteral("the encoder gave up");
    });
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(refused.error, "the encoder gave up");
    EXPECT_EQ(contents(), "old content");
    EXPECT_EQ(files(), QStringList{"settings"});

    // The folder does not exist, so the write cannot even start its temporary file.
    const AtomicWriteResult noFolder = AtomicFile::write(m_dir.filePath("missing/settings"), QByteArray("x"));
    EXPECT_FALSE(noFolder.written);
    EXPECT_FALSE(noFolder.error.isEmpty());
}
