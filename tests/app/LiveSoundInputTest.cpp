// The program records through the real engine from a real PulseAudio server
// of the test's own, whose sink monitor is its stored input, while that
// server misbehaves: ended and started again (an update of the desktop's
// sound server), or stopped with SIGSTOP. The engine is one per process, so
// each test needs a process of its own, as CTest runs them.
#include "Controls.h"
#include "PrivateSoundServer.h"
#include "QuietDialogs.h"

#include "app/App.h"
#include "receive/ReceiveWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int kWaitMs = 60000;
const QString kMonitor = QString::fromLatin1(PrivateSoundServer::kSourceDescription);
const QString kMonitorStored = QString::fromLatin1(PrivateSoundServer::kSourceName);

// Runs a step of the window's thread that must return; one that hangs ends
// the test process as a failure after a generous bound.
void returnsWithoutHanging(const char *what, const std::function<void()> &step)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done, what] {
        for (int waited = 0; waited < kWaitMs && !*done; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!*done) {
            std::fprintf(stderr, "%s did not return within %d s\n", what, kWaitMs / 1000);
            std::_Exit(1);
        }
    }).detach();
    step();
    *done = true;
}

class LiveSoundInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = server.startForTheFirstTestOfThisProcess(); !why.empty())
            GTEST_SKIP() << why;
        ::App().engine().useLibrary(QStringLiteral(DVD_LIBRARY_PATH));
        rv::Settings &settings = ::App().settings();
        settings.audio.soundInputDevice = kMonitorStored;
        settings.saving.saveDirectory = home.path();
        window = &::App().receiveWindow();
        window->show();
        auto *popup = control<QComboBox>(*window, "soundInputPopup");
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->currentText() == kMonitor; }, kWaitMs))
            << "the stored input is taken up once the devices are listed";
        ASSERT_TRUE(toneReachesTheProgram()) << "recording from the stored input";
    }
    void TearDown() override { server.thaw(); }

    // A tone played into the sink shows on the window's input level meter.
    bool toneReachesTheProgram()
    {
        const std::string tone = server.folder() + "/tone.wav";
        PrivateSoundServer::writeTone(tone, 1900.0, 4.0);
        auto *level = control<QProgressBar>(*window, "inputLevelBar");
        std::atomic<bool> played{false};
        std::thread player([&] { played = server.play(tone); });
        const bool shown = QTest::qWaitFor([&] { return level->value() > 8000; }, kWaitMs);
        player.join();
        return played && shown;
    }
    bool titleSays(const QString &words)
    {
        return QTest::qWaitFor([&] { return window->windowTitle().contains(words); }, kWaitMs);
    }

    QuietDialogs dialogs;
    QTemporaryDir home;
    PrivateSoundServer server;
    rv::ReceiveWindow *window = nullptr;
};

} // namespace

// The server ends and a new one starts with the same sink: the program says
// within seconds that its input is lost, takes it up again by itself, and
// records from it, its stored choice unchanged.
TEST_F(LiveSoundInput, ARestartedSoundServerIsRecordedAgainByItself)
{
    ASSERT_TRUE(server.restart()) << server.whyNot();
    EXPECT_TRUE(titleSays("Sound input \"" + kMonitor + "\" lost, trying again"))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windowTitle().contains("Sound input"); }, kWaitMs))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(toneReachesTheProgram()) << "recording again after the restart";
    EXPECT_EQ(control<QComboBox>(*window, "soundInputPopup")->currentText(), kMonitor);
    EXPECT_EQ(::App().settings().audio.soundInputDevice, kMonitorStored);
}

// The server stops answering, holding its connections: the window says so,
// choosing another input and quitting return at once all the same, and the
// quit tells the program that the engine left a thread behind.
TEST_F(LiveSoundInput, AStoppedSoundServerHoldsNeitherTheWindowNorTheQuit)
{
    server.freeze();
    EXPECT_TRUE(titleSays("Sound input \"" + kMonitor + "\" not answering")) << window->windowTitle().toStdString();
    auto *popup = control<QComboBox>(*window, "soundInputPopup");
    returnsWithoutHanging("choosing the Streaming input",
                          [&] { popup->setCurrentIndex(popup->findText("Streaming")); });
    EXPECT_EQ(popup->currentText(), "Streaming");
    returnsWithoutHanging("the quit", [] { ::App().quitProgram(); });
    EXPECT_TRUE(::App().hasQuit());
    EXPECT_TRUE(::App().engineLeftThreadsBehind());
}
