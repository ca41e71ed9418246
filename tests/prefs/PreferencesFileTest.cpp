#include "FileSizeLimit.h"

#include "prefs/PreferencesFile.h"
#include "prefs/PreferencesRecord.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using rv::PreferencesFile;
using rv::PreferencesRecord;

namespace {

const QString kFileName = QStringLiteral("KVS ZO Rivadur Evu Prefs");

class PreferencesFileTest : public ::testing::Test {
protected:
    QString configFolder() const { return m_root.filePath("config/rivadur"); }
    QString fileIn(const QString &folder) const { return QDir(folder).filePath(kFileName); }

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
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(PreferencesFileTest, NoFileAppliesTheDefaultsAndLeavesTheRest)
{
    AppState state;
    state.prefsLPM = 60;
    state.prefsControlAddress = "10.1.1.1";
    state.prefsFaxAutoSave = 1;
    state.prefsProSkedLeadSeconds = 30;
    PreferencesFile file(fileIn(configFolder()));
    EXPECT_EQ(file.read(state), PreferencesFile::ReadOutcome::NoFile);
    EXPECT_EQ(state.prefsLPM, 120);
    EXPECT_EQ(state.prefsControlAddress, "127.0.0.1");
    EXPECT_EQ(state.prefsFaxAutoSave, 1);
    EXPECT_EQ(state.prefsProSkedLeadSeconds, 30);
}

TEST_F(PreferencesFileTest, WrittenSettingsAreReadBack)
{
    AppState state;
    state.prefsSkedSkews = {"NMC\t8682\t1.01"};
    state.windowWasOpen[1] = true;
    PreferencesFile file(fileIn(configFolder()));
    ASSERT_TRUE(file.write(state)) << "the user's folder is created on the first write";
    EXPECT_EQ(contents(file.path()), PreferencesRecord::encode(state));

    AppState read;
    EXPECT_EQ(file.read(read), PreferencesFile::ReadOutcome::Whole);
    EXPECT_EQ(read.prefsSkedSkews, state.prefsSkedSkews);
    EXPECT_TRUE(read.windowWasOpen[1]);

    state.prefsSkedSkews.clear();
    ASSERT_TRUE(file.write(state));
    EXPECT_EQ(contents(file.path()).size(), PreferencesRecord::kMinimalSize) << "a write replaces the whole file";
}

TEST_F(PreferencesFileTest, ATruncatedFileIsReadAsFarAsItGoes)
{
    AppState written;
    written.prefsSlant = 0.9;
    written.prefsLPM = 60;
    place(configFolder(), PreferencesRecord::encode(written).left(500));
    AppState read;
    EXPECT_EQ(PreferencesFile(fileIn(configFolder())).read(read), PreferencesFile::ReadOutcome::Truncated);
    EXPECT_EQ(read.prefsSlant, 0.9);
    EXPECT_EQ(read.prefsLPM, 120);
}

TEST_F(PreferencesFileTest, AFileThatCannotBeOpenedChangesNothingAndIsNotReplaced)
{
    QDir().mkpath(fileIn(configFolder())); // a folder where the file should be
    AppState state;
    state.prefsLPM = 60;
    PreferencesFile file(fileIn(configFolder()));
    EXPECT_EQ(file.read(state), PreferencesFile::ReadOutcome::Unreadable);
    EXPECT_EQ(state.prefsLPM, 60);
    EXPECT_FALSE(file.write(state));
    EXPECT_TRUE(QFileInfo(file.path()).isDir());
}

TEST_F(PreferencesFileTest, AWriteReplacesTheFileWholeInsteadOfRewritingIt)
{
    AppState previous;
    previous.prefsLPM = 60;
    const QString path = fileIn(configFolder());
    ASSERT_TRUE(PreferencesFile(path).write(previous));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));

    AppState next;
    next.prefsTuningScriptPath = "rigctl F";
    ASSERT_TRUE(PreferencesFile(path).write(next));
    EXPECT_EQ(before.readAll(), PreferencesRecord::encode(previous))
        << "the old file is never truncated: the new one is renamed over it";
    EXPECT_EQ(contents(path), PreferencesRecord::encode(next));
    EXPECT_EQ(QDir(configFolder()).entryList(QDir::Files), QStringList{kFileName})
        << "no temporary file is left behind";
}

TEST_F(PreferencesFileTest, AFullDiskKeepsTheOldFileAndIsReported)
{
    AppState previous;
    previous.prefsLPM = 60;
    const QString path = fileIn(configFolder());
    ASSERT_TRUE(PreferencesFile(path).write(previous));

    AppState next;
    next.prefsSaveDirectory = "/home/user/faxes";
    rv::AtomicWriteResult result;
    {
        FileSizeLimit full(PreferencesRecord::kMinimalSize / 2);
        result = PreferencesFile(path).write(next);
    }
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(contents(path), PreferencesRecord::encode(previous)) << "neither emptied nor cut";
    EXPECT_EQ(QDir(configFolder()).entryList(QDir::Files), QStringList{kFileName});
}
