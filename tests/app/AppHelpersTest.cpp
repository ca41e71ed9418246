/*
 * Checks helpers that run with the real application object: its starting settings, which paths are
 * accepted as native, matching of companion processes by name, launching the companion, and where
 * the preferences file is looked for.
 */
#include "app/App.h"
#include "base/WindowHelpers.h"
#include "prefs/PreferencesFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(AppHelpers, ApplicationObjectStartsWithTheDefaults)
{
    EXPECT_EQ(App().settings().receive.slantFactor, 1.0);
    EXPECT_TRUE(App().settings().receive.autoMode);
    EXPECT_EQ(App().settings().receive.indexOfCooperation, 576);
    EXPECT_EQ(App().settings().schedule.frequencyOffsetKHz, -1.9);
    EXPECT_EQ(App().settings().links.controlAddress, "127.0.0.1");
    EXPECT_EQ(App().settings().windows.windowWidth.size(), 21u);
    // The open step sets this flag to false, so the application keeps running after its last
    // window closes.
    EXPECT_FALSE(App().quitsWithLastWindow()) << "set by the open step";
}

TEST(AppHelpers, NativePathRule)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("no such file.png");
    // An empty path, a path shorter than three characters, a relative path, a tilde path and a
    // path with an embedded NUL are all rejected. An absolute path is accepted even when nothing
    // exists there.
    EXPECT_FALSE(rv::tryToOpenNativePath(""));
    EXPECT_FALSE(rv::tryToOpenNativePath("/a"));
    EXPECT_TRUE(rv::tryToOpenNativePath("/ab")) << "three characters are tried";
    EXPECT_FALSE(rv::tryToOpenNativePath("images/today")) << "relative to the working directory";
    EXPECT_FALSE(rv::tryToOpenNativePath("~/images"));
    EXPECT_FALSE(rv::tryToOpenNativePath(QString("/tmp/a") + QChar(0) + "b"));
    const auto item = rv::tryToOpenNativePath(missing);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->exists());
    EXPECT_EQ(item->absoluteFilePath(), missing);
    EXPECT_TRUE(rv::tryToOpenNativePath(folder.path())->isDir());
}

TEST(AppHelpers, CompanionCountsAsRunningByItsFirstSevenLetters)
{
    const struct {
        const char *companion;
        QStringList processes;
        bool running;
    } cases[] = {
        {"UnoUdpBridge", {"bash", "unoudpb-other"}, true}, // a different program, same 7 letters
        {"UnoUdpBridge", {"bash", "UnoUdp"}, false},
        {"Uno", {"uno"}, true}, // a short name is taken whole
        {"Uno", {"unox"}, false},
        {"UnoUdpBridge", {}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rv::isCompanionRunning(c.companion, c.processes), c.running) << c.companion;
}

TEST(AppHelpers, CompanionWithAShortOrMissingPathIsNotLaunched)
{
    for (const char *path : {"", "/a/b", "/nonexistent/UnoUdpBridge"}) {
        App().settings().links.sdrUnoCompanionPath = path;
        // A path that is empty, short or missing must be skipped without throwing.
        EXPECT_NO_THROW(App().launchSdrUnoCompanion()) << path;
    }
}

TEST(AppHelpers, PreferencesFileBesideTheProgramElseInTheConfigFolder)
{
    QTemporaryDir program, config, working;
    const QString name = "KVS ZO Rivadur Evu Prefs";
    const QString previousWorkingDir = QDir::currentPath();
    QDir::setCurrent(working.path());
    // The file in the working directory checks that an empty or "." program folder falls back to
    // the config folder rather than to the working directory.
    QFile(working.filePath(name)).open(QIODevice::WriteOnly); // never looked at

    EXPECT_EQ(rv::preferencesFilePath(program.path(), config.path()), config.filePath(name));
    EXPECT_EQ(rv::preferencesFilePath("", config.path()), config.filePath(name));
    EXPECT_EQ(rv::preferencesFilePath(".", config.path()), config.filePath(name));
    QFile(program.filePath(name)).open(QIODevice::WriteOnly);
    // The program folder wins only once the file exists there.
    EXPECT_EQ(rv::preferencesFilePath(program.path(), config.path()), program.filePath(name));

    EXPECT_TRUE(rv::userConfigFolder().endsWith("/rivadur"));
    EXPECT_TRUE(QDir::isAbsolutePath(rv::preferencesFilePath()));
    // The working directory is restored so that later tests resolve relative paths as before.
    QDir::setCurrent(previousWorkingDir);
}
