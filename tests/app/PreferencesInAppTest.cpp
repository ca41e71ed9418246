/*
 * Tests the application's preferences against a real file under a temporary XDG_CONFIG_HOME. They
 * cover writing and reading the settings, the defaults and message of a first start, the
 * Preferences window opened through the menu and the write its close makes, and the filter sent to
 * an open receive window. They also check that a file that cannot be read or written is neither
 * replaced nor lost. The application object and its settings are shared by the whole process, so
 * each test swaps the folder and the settings in SetUp and restores both in TearDown.
 */
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "prefs/PreferencesFile.h"
#include "prefs/PreferencesRecord.h"
#include "prefs/PreferencesWindow.h"
#include "receive/ReceiveWindow.h"

#include "Controls.h"
#include "FileSizeLimit.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs with the user's configuration folder in a temporary folder and gives
// the application object its settings back afterwards.
class PreferencesInAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is kept so TearDown can restore it; the application must derive the
        // preferences path from this variable when asked, as the first test checks.
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_savedSettings = App().settings();
    }

    void TearDown() override
    {
        // A Preferences window left open would write the file on a later close after the temporary
        // folder is gone. Posted deferred deletes are delivered so existingWindow finds no window
        // in the next test.
        if (rv::PreferencesWindow *window = rv::existingWindow<rv::PreferencesWindow>())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App().settings() = m_savedSettings;
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    }

    // The same file name KillAtRename.c watches for renames.
    QString prefsPath() const { return QDir(m_config.filePath("rivadur")).filePath("KVS ZO Rivadur Evu Prefs"); }

    // Reads what is on disk on its own, apart from the application's settings in memory.
    rv::Settings onDisk() const
    {
        rv::Settings state;
        rv::PreferencesFile(prefsPath()).read(state);
        return state;
    }

private:
    QTemporaryDir m_config;
    QByteArray m_savedConfigHome;
    rv::Settings m_savedSettings;
};

} // namespace

TEST_F(PreferencesInAppTest, TheApplicationKeepsItsSettingsInTheUsersFolder)
{
    ASSERT_EQ(rv::preferencesFilePath(), prefsPath());
    App().settings().receive.linesPerMinute = 60;
    App().settings().saving.folderPerDay = true;
    App().writePreferences();
    ASSERT_TRUE(QFile::exists(prefsPath()));

    QAction *dated = rv::MainMenuBar::instance().item("FileDatedSaveDirectory");
    ASSERT_NE(dated, nullptr);
    // Cleared by hand so that only readPreferences, through folderPerDay, can set it again.
    dated->setChecked(false);
    App().settings().receive.linesPerMinute = 120;
    App().settings().schedule.programmableLeadSeconds = 30;
    App().readPreferences();
    EXPECT_EQ(App().settings().receive.linesPerMinute, 60);
    EXPECT_TRUE(dated->isChecked()) << "the menu mark follows the setting read";
    // The 30 was set after the write and never saved, so reading replaces it with the value the
    // file holds rather than keeping the value in memory.
    EXPECT_EQ(App().settings().schedule.programmableLeadSeconds, 0);
}

TEST_F(PreferencesInAppTest, WithoutAFileTheDefaultsApplyAndTheMenuMarkStays)
{
    QAction *dated = rv::MainMenuBar::instance().item("FileDatedSaveDirectory");
    dated->setChecked(true);
    App().settings().receive.linesPerMinute = 60;
    QuietDialogs dialogs;
    // With no file, the defaults replace 60 with 120, yet the menu mark set by hand is left alone.
    App().readPreferences();
    EXPECT_EQ(App().settings().receive.linesPerMinute, 120);
    EXPECT_TRUE(dated->isChecked());
    EXPECT_EQ(dialogs.messages.size(), 1) << "a settings folder's first start says where pictures go";
}

TEST_F(PreferencesInAppTest, ThePreferencesCommandOpensOneWindowAndItsCloseWritesTheFile)
{
    App().settings().schedule.tuningCommand = "rigctl F";
    ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditPreferences"));
    rv::PreferencesWindow *window = rv::existingWindow<rv::PreferencesWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control<QPlainTextEdit>(*window, "tuningCommandField")->toPlainText(), "rigctl F");

    control<QPlainTextEdit>(*window, "tuningCommandField")->setPlainText("tune.sh");
    // Choosing again brings the same window forward without rerunning its open step, so the
    // unsaved edit in the field survives.
    ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditPreferences"));
    EXPECT_EQ(rv::existingWindow<rv::PreferencesWindow>(), window) << "no second window";
    EXPECT_EQ(control<QPlainTextEdit>(*window, "tuningCommandField")->toPlainText(), "tune.sh")
        << "the open step does not run again";

    // Closing takes the field into the application's settings and then writes the file.
    window->close();
    EXPECT_EQ(App().settings().schedule.tuningCommand, "tune.sh");
    EXPECT_EQ(onDisk().schedule.tuningCommand, "tune.sh");
}

TEST_F(PreferencesInAppTest, ClosingSendsTheCustomFilterThroughTheOpenReceiveWindow)
{
    RecordingEngine engine;
    App().settings().saving.saveDirectory = QDir::tempPath(); // no warning about a missing image folder
    const unsigned char oneInput[1024] = {0, 0, 0, 0, 1};
    engine.setDevice(0, oneInput, "Built-in Microphone"); // no warning about missing sound inputs
    engine.setValue("deviceCount", 1);
    App().receiveWindow();
    // Calls made while the receive window opened are dropped, so only those of the Preferences
    // close are checked.
    engine.clearCalls();
    App().settings().audio.customFilter = true;
    App().settings().audio.filterLength = 12;
    rv::MainMenuBar::instance().choose("EditPreferences");
    rv::existingWindow<rv::PreferencesWindow>()->close();
    EXPECT_EQ(engine.callsNamed("SetFaxFilterValues"), QStringList{"SetFaxFilterValues(12, 0.03)"});
    // The receive window is closed and deleted so that the next test starts without one, as
    // ClosingDoesNotReopenAClosedReceiveWindow asserts.
    App().receiveWindow().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PreferencesInAppTest, ClosingDoesNotReopenAClosedReceiveWindow)
{
    RecordingEngine engine;
    // App().receiveWindow() creates the window when called, so the close must send the filter only
    // to a window that already exists.
    ASSERT_EQ(rv::existingWindow<rv::ReceiveWindow>(), nullptr);
    App().settings().audio.customFilter = true;
    rv::MainMenuBar::instance().choose("EditPreferences");
    rv::existingWindow<rv::PreferencesWindow>()->close();
    EXPECT_EQ(rv::existingWindow<rv::ReceiveWindow>(), nullptr);
    EXPECT_TRUE(engine.callsNamed("SetFaxFilterValues").isEmpty());
    EXPECT_TRUE(QFile::exists(prefsPath())) << "the settings are written all the same";
}

// A socket in the file's place exists but cannot be opened for reading, for
// any user (root included).
TEST_F(PreferencesInAppTest, AFileThatExistsButCannotBeReadIsNotToBeReplaced)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(prefsPath()).absolutePath()));
    const QByteArray path = QFile::encodeName(prefsPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero that address{} leaves after the copied path,
    // hence strictly less.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int occupant = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(occupant, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    App().settings().receive.linesPerMinute = 60;
    QuietDialogs dialogs;
    EXPECT_FALSE(App().readPreferences()) << "the quit must not write over it";
    EXPECT_EQ(App().settings().receive.linesPerMinute, 60) << "nothing changed, not even to the defaults";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QDir::toNativeSeparators(prefsPath()) + " is a socket"))
        << dialogs.messages[0].toStdString();
    close(occupant);

    // With the socket gone, no file at all reads as success, so a later write may create one.
    QFile::remove(prefsPath());
    EXPECT_TRUE(App().readPreferences()) << "no file at all: the first write makes one";
}

TEST_F(PreferencesInAppTest, AWriteThatFailsKeepsTheOldFileAndIsReported)
{
    App().settings().receive.linesPerMinute = 60;
    ASSERT_TRUE(App().writePreferences());
    QuietDialogs dialogs;
    App().settings().receive.linesPerMinute = 120;
    App().settings().saving.saveDirectory = "/home/user/faxes";
    {
        // Writes in this scope may not exceed half an encoded default record, so every full write
        // fails while the file written above with 60 stays.
        FileSizeLimit full(rv::PreferencesRecord::encode(rv::Settings{}).size() / 2);
        EXPECT_FALSE(App().writePreferences());
        ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditPreferences"));
        rv::existingWindow<rv::PreferencesWindow>()->close();
    }
    ASSERT_EQ(dialogs.messages.size(), 2) << "the write as the quit runs it, and the Preferences window's";
    for (const QString &message : dialogs.messages) {
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(prefsPath()))) << message.toStdString();
        EXPECT_TRUE(message.contains("File too large")) << message.toStdString();
    }
    EXPECT_EQ(onDisk().receive.linesPerMinute, 60);
}
