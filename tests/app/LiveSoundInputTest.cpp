// The program records through the real engine from a real PulseAudio server
// of the test's own, whose sink monitor is its stored input, while that
// server misbehaves: ended and started again (an update of the desktop's
// sound server), or stopped with SIGSTOP. The engine is one per process, so
// each test needs a process of its own, as CTest runs them.
#include "Controls.h"
#include "LogCapture.h"
#include "PrivateSoundServer.h"
#include "QuietDialogs.h"
#include "SoundLibraryRead.h"

#include "app/App.h"
#include "receive/ReceiveWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Holds the next read of a capture from the sound server inside the sound
// library, once armed, as a read that waits on a lock the library's own
// thread holds does, until the test lets it go; the server itself answers
// all the while. Never destroyed: a read may still be held as the process
// ends.
class StuckRead {
public:
    static StuckRead &instance()
    {
        static auto *const stuck = new StuckRead;
        return *stuck;
    }
    void arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
    }
    int held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    // The held read fails, as the library's would once its server went.
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        m_letGo = true;
        m_released.notify_all();
    }
    // True when this read was held (and has been let go).
    bool holds()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_armed)
            return false;
        m_armed = false;
        ++m_held;
        m_released.wait(lock, [this] { return m_letGo; });
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_armed = false;
    bool m_letGo = false;
    int m_held = 0;
};

} // namespace

// The engine's reads from the sound server come here first (the test
// program exports the name, and the engine, loaded later, binds to it).
extern "C" __attribute__((visibility("default"))) int pa_simple_read(pa_simple *stream, void *data, size_t bytes,
                                                                     int *error)
{
    if (StuckRead::instance().holds()) {
        if (error)
            *error = PA_ERR_KILLED;
        return -1;
    }
    return soundLibraryRead(stream, data, bytes, error);
}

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
    void TearDown() override
    {
        server.thaw();
        StuckRead::instance().letGo();
    }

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

// The capture's read stays inside the sound library for good while the
// sound server answers (a deadlock of the library's own): the window says
// the input does not answer, then the capture is left behind, said in the
// log, and a fresh one records from the stored input; the quit does not
// wait for the one left behind.
TEST_F(LiveSoundInput, ACaptureStuckInTheSoundLibraryIsReplaced)
{
    LogCapture log;
    StuckRead::instance().arm();
    EXPECT_TRUE(titleSays("Sound input \"" + kMonitor + "\" not answering")) << window->windowTitle().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windowTitle().contains("Sound input"); }, kWaitMs))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(toneReachesTheProgram()) << "recording from a fresh capture";
    EXPECT_EQ(StuckRead::instance().held(), 1);
    EXPECT_EQ(log.lines.filter("\"" + kMonitor + "\" is stuck in the sound library").size(), 1)
        << log.lines.join('\n').toStdString();
    EXPECT_EQ(control<QComboBox>(*window, "soundInputPopup")->currentText(), kMonitor);
    EXPECT_EQ(::App().settings().audio.soundInputDevice, kMonitorStored);
    returnsWithoutHanging("the quit", [] { ::App().quitProgram(); });
    EXPECT_TRUE(::App().engineLeftThreadsBehind());
}
