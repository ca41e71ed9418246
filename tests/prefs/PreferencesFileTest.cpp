/*
 * Tests the preferences file: reading settings from it and writing them back, each test inside its
 * own temporary root. The fixture puts the file at config/rivadur under the root. place() writes
 * raw bytes there, and contents() reads a file back, giving empty bytes when it cannot be opened.
 * Written bytes are always compared with PreferencesRecord::encode of the same settings. Further
 * cases cover truncated and unreadable files, replacement by rename, writes through a link,
 * removal of leftovers from an interrupted write, a full disk, and non-regular files, which are
 * read on a separate thread with a time limit.
 */
#include "FileSizeLimit.h"

#include "prefs/PreferencesFile.h"
#include "prefs/PreferencesRecord.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using rv::PreferencesFile;
using rv::PreferencesRecord;

namespace {

const QString kFileName = QStringLiteral("KVS ZO Rivadur Evu Prefs");

class PreferencesFileTest : public ::testing::Test {
protected:
    // Kept under the temporary root, so nothing outside it is touched.
    QString configFolder() const { return m_root.filePath("config/rivadur"); }
    QString fileIn(const QString &folder) const { return QDir(folder).filePath(kFileName); }

    // ASSERT_TRUE in this void helper returns only from the helper; the calling test carries on.
    void place(const QString &folder, const QByteArray &bytes) const
    {
        QDir().mkpath(folder);
        QFile file(fileIn(folder));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // A missing or unopenable file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(PreferencesFileTest, NoFileAppliesTheDefaultsAndLeavesTheRest)
{
    rv::Settings state;
    state.receive.linesPerMinute = 60;
    state.links.controlAddress = "10.1.1.1";
    state.receive.autoSave = true;
    state.schedule.programmableLeadSeconds = 30;
    PreferencesFile file(fileIn(configFolder()));
    EXPECT_EQ(file.read(state), PreferencesFile::ReadOutcome::NoFile);
    EXPECT_EQ(state.receive.linesPerMinute, 120);
    EXPECT_EQ(state.links.controlAddress, "127.0.0.1");
    EXPECT_TRUE(state.receive.autoSave);
    EXPECT_EQ(state.schedule.programmableLeadSeconds, 30);
}

TEST_F(PreferencesFileTest, WrittenSettingsAreReadBack)
{
    rv::Settings state;
    state.schedule.broadcastSkews = {"NMC\t8682\t1.01"};
    state.windows.windowWasOpen[1] = true;
    PreferencesFile file(fileIn(configFolder()));
    // The config/rivadur folder does not exist yet at this point.
    ASSERT_TRUE(file.write(state)) << "the user's folder is created on the first write";
    EXPECT_EQ(contents(file.path()), PreferencesRecord::encode(state));

    rv::Settings read;
    EXPECT_EQ(file.read(read), PreferencesFile::ReadOutcome::Whole);
    EXPECT_EQ(read.schedule.broadcastSkews, state.schedule.broadcastSkews);
    EXPECT_TRUE(read.windows.windowWasOpen[1]);

    // After clearing the skews the file must equal the new encoding, so nothing of the longer old
    // file remains.
    state.schedule.broadcastSkews.clear();
    ASSERT_TRUE(file.write(state));
    EXPECT_EQ(contents(file.path()), PreferencesRecord::encode(state)) << "a write replaces the whole file";
}

TEST_F(PreferencesFileTest, ATruncatedFileIsReadAsFarAsItGoes)
{
    rv::Settings written;
    written.receive.slantFactor = 0.9;
    written.receive.linesPerMinute = 60;
    // Only the first 500 bytes are kept. The slant factor is still read, and lines per minute
    // falls back to its default of 120.
    place(configFolder(), PreferencesRecord::encode(written).left(500));
    rv::Settings read;
    EXPECT_EQ(PreferencesFile(fileIn(configFolder())).read(read), PreferencesFile::ReadOutcome::Truncated);
    EXPECT_EQ(read.receive.slantFactor, 0.9);
    EXPECT_EQ(read.receive.linesPerMinute, 120);
}

TEST_F(PreferencesFileTest, AFileThatCannotBeOpenedChangesNothingAndIsNotReplaced)
{
    // A folder stands at the file's path, so the open fails.
    QDir().mkpath(fileIn(configFolder())); // a folder where the file should be
    rv::Settings state;
    state.receive.linesPerMinute = 60;
    PreferencesFile file(fileIn(configFolder()));
    EXPECT_EQ(file.read(state), PreferencesFile::ReadOutcome::Unreadable);
    EXPECT_EQ(state.receive.linesPerMinute, 60);
    // The write fails too, and the folder is left in place.
    EXPECT_FALSE(file.write(state));
    EXPECT_TRUE(QFileInfo(file.path()).isDir());
}

TEST_F(PreferencesFileTest, AWriteReplacesTheFileWholeInsteadOfRewritingIt)
{
    rv::Settings previous;
    previous.receive.linesPerMinute = 60;
    const QString path = fileIn(configFolder());
    ASSERT_TRUE(PreferencesFile(path).write(previous));
    // This handle stays open on the old file across the next write. Reading it afterwards still
    // gives the old bytes only if the new file was renamed over the path instead of being written
    // into the old one.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));

    rv::Settings next;
    next.schedule.tuningCommand = "rigctl F";
    ASSERT_TRUE(PreferencesFile(path).write(next));
    EXPECT_EQ(before.readAll(), PreferencesRecord::encode(previous))
        << "the old file is never truncated: the new one is renamed over it";
    EXPECT_EQ(contents(path), PreferencesRecord::encode(next));
    EXPECT_EQ(QDir(configFolder()).entryList(QDir::Files), QStringList{kFileName})
        << "no temporary file is left behind";
}

// A preferences file that is a link (kept with the user's other settings
// elsewhere) stays a link: its target is replaced, and keeps its permissions.
TEST_F(PreferencesFileTest, AWriteThroughALinkReplacesItsTargetAndKeepsItsPermissions)
{
    const QString kept = m_root.filePath("dotfiles/rivadur-prefs");
    place(m_root.filePath("dotfiles"), "old");
    ASSERT_TRUE(QFile::rename(fileIn(m_root.filePath("dotfiles")), kept));
    // Owner read and write only, so the test can check the write keeps exactly these permissions
    // on the target.
    ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
    QDir().mkpath(configFolder());
    const QString path = fileIn(configFolder());
    ASSERT_TRUE(QFile::link(kept, path));

    rv::Settings settings;
    settings.schedule.tuningCommand = "rigctl F";
    ASSERT_TRUE(PreferencesFile(path).write(settings));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(kept), PreferencesRecord::encode(settings));
    // Qt also reports the User flags here, since the test process owns the file.
    EXPECT_EQ(QFile::permissions(kept), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(m_root.filePath("dotfiles")).entryList(QDir::Files), QStringList{"rivadur-prefs"});
}

// A write cut short leaves its staged copy, or the temporary file that copy
// is written through, beside the preferences; those go at the next start,
// and nothing else does, however like them its name.
TEST_F(PreferencesFileTest, WhatAWriteCutShortLeftIsRemovedAndNothingElse)
{
    place(configFolder(), PreferencesRecord::encode(rv::Settings{}));
    // The leftovers are the staged copy and, for the temporary file, ".writing" followed by six
    // letters.
    const QStringList leftOver = {kFileName + ".writing", kFileName + ".writing.AbCdEf"};
    // Near misses that must stay: the ".writing" part missing, an extra suffix, seven letters, a
    // digit among the six, or a lone "d".
    const QStringList others = {kFileName + ".backup",          kFileName + ".AbCdEf",         kFileName + ".writing.d",
                                kFileName + ".writing.AbCdEfG", kFileName + ".writing.Ab3dEf", "notes.txt"};
    for (const QString &name : leftOver + others) {
        QFile file(QDir(configFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder and a link with names that fit the leftover pattern are kept as well.
    ASSERT_TRUE(QDir(configFolder()).mkdir(kFileName + ".writing.XyZabc"));
    ASSERT_TRUE(QFile::link("notes.txt", QDir(configFolder()).filePath(kFileName + ".writing.LinkAb")));

    PreferencesFile(fileIn(configFolder())).removeWhatWritesLeft();
    QStringList expected =
        others + QStringList{kFileName, kFileName + ".writing.LinkAb", kFileName + ".writing.XyZabc"};
    // Sorted to match entryList's ordering by name.
    expected.sort();
    EXPECT_EQ(QDir(configFolder())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              expected);
}

TEST_F(PreferencesFileTest, AFullDiskKeepsTheOldFileAndIsReported)
{
    rv::Settings previous;
    previous.receive.linesPerMinute = 60;
    const QString path = fileIn(configFolder());
    ASSERT_TRUE(PreferencesFile(path).write(previous));

    rv::Settings next;
    next.saving.saveDirectory = "/home/user/faxes";
    rv::AtomicWriteResult result;
    {
        // The limit, half the length of an encoded default record, is held only for this write, so
        // the checks after it run without it.
        FileSizeLimit full(PreferencesRecord::encode(rv::Settings{}).size() / 2);
        result = PreferencesFile(path).write(next);
    }
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
    // The previous file is still whole, and no partial new file is left beside it.
    EXPECT_EQ(contents(path), PreferencesRecord::encode(previous)) << "neither emptied nor cut";
    EXPECT_EQ(QDir(configFolder()).entryList(QDir::Files), QStringList{kFileName});
}

// A FIFO, a device or a folder where the file should be is never opened (the
// open of a FIFO would wait for a writer for ever): the reason names it, the
// settings stay, and the thing is not replaced at quit.
TEST_F(PreferencesFileTest, SomethingElseThanAFileIsRefusedWithoutBeingOpened)
{
    QDir().mkpath(configFolder());
    const QString fifo = fileIn(configFolder());
    // A FIFO at the file's path; opening it for reading would block until a writer comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char *kind;
    } cases[] = {{fifo, "a FIFO"}, {"/dev/null", "a device"}, {configFolder(), "a folder"}};
    for (const auto &c : cases) {
        rv::Settings state;
        state.receive.linesPerMinute = 60;
        QString why;
        // The read runs on another thread, so a blocking open fails the test after 20 seconds
        // instead of hanging it.
        auto reading = std::async(std::launch::async, [&] { return PreferencesFile(c.path).read(state, &why); });
        if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Lets the open that waits for a writer go, so that the test ends.
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
            FAIL() << c.kind << " was opened";
        }
        EXPECT_EQ(reading.get(), PreferencesFile::ReadOutcome::Unreadable) << c.kind;
        // The reason names both the path and what kind of thing was found there.
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(c.path))) << why.toStdString();
        EXPECT_TRUE(why.contains(c.kind)) << why.toStdString();
        EXPECT_EQ(state.receive.linesPerMinute, 60);
    }
}
