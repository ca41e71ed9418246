#include "base/WindowPlacement.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

using rv::FrameRestore;
using rv::WindowFrame;

namespace {

const std::vector<QRect> kOneScreen = {QRect(0, 0, 800, 600)};

// The restore as "L T W H" with "-" for a field that is not applied, or "nothing saved".
std::string outcome(const FrameRestore &restore)
{
    if (restore.nothingSaved)
        return "nothing saved";
    auto field = [](const std::optional<int64_t> &value) { return value ? std::to_string(*value) : std::string("-"); };
    return field(restore.left) + " " + field(restore.top) + " " + field(restore.width) + " " + field(restore.height);
}

} // namespace

TEST(WindowPlacement, RestoreRule)
{
    const struct {
        WindowFrame saved;
        std::vector<QRect> screens;
        const char *expected;
    } cases[] = {
        {{0, 0, 0, 0}, kOneScreen, "nothing saved"},
        {{100, 100, 0, 300}, kOneScreen, "nothing saved"},
        {{100, 100, 300, 0}, kOneScreen, "nothing saved"},
        {{700, 100, 300, 200}, kOneScreen, "700 100 300 200"},
        {{701, 100, 300, 200}, kOneScreen, "- - - -"},
        {{-100, 100, 300, 200}, kOneScreen, "-100 100 300 200"},
        {{-101, 100, 300, 200}, kOneScreen, "- - - -"},
        {{100, 500, 300, 200}, kOneScreen, "100 500 300 200"},
        {{100, 501, 300, 200}, kOneScreen, "- - - -"},
        {{100, 40, 300, 200}, kOneScreen, "100 40 300 200"},
        {{100, 39, 300, 200}, kOneScreen, "100 - 300 200"},
        {{100, -100, 300, 200}, kOneScreen, "100 - 300 200"},
        {{100, -101, 300, 200}, kOneScreen, "- - - -"},
        {{100, 100, 100, 101}, kOneScreen, "100 100 - 101"},
        {{100, 100, 101, 1}, kOneScreen, "100 100 101 -"},
        {{100, 100, -300, -200}, kOneScreen, "100 100 - -"},
        // Screens away from the origin: the bounds still reach back to it.
        {{-100, -100, 300, 200}, {QRect(1000, 1000, 800, 600)}, "-100 - 300 200"},
        {{-101, 100, 300, 200}, {QRect(1000, 1000, 800, 600)}, "- - - -"},
        {{1700, 1500, 300, 200}, {QRect(1000, 1000, 800, 600)}, "1700 1500 300 200"},
        // A second screen to the left of the main one.
        {{-1380, 900, 300, 200}, {QRect(0, 0, 800, 600), QRect(-1280, 0, 1280, 1024)}, "-1380 900 300 200"},
        {{-1381, 900, 300, 200}, {QRect(0, 0, 800, 600), QRect(-1280, 0, 1280, 1024)}, "- - - -"},
        {{-1000, 925, 300, 200}, {QRect(0, 0, 800, 600), QRect(-1280, 0, 1280, 1024)}, "- - - -"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outcome(rv::restoreFromSaved(c.saved, c.screens)), c.expected)
            << "saved " << c.saved.left << " " << c.saved.top << " " << c.saved.width << " " << c.saved.height;
}

TEST(WindowPlacement, AFrameOpensWithinOneScreen)
{
    // A wide primary screen and a smaller one to its right: their bounds take
    // in places on neither, below the smaller one.
    const rv::ScreenLayout layout{{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720)}, QRect(0, 0, 1920, 1080)};
    const struct {
        QRect frame;
        QSize smallest;
        QRect opened;
    } cases[] = {
        {QRect(2000, 100, 400, 300), {}, QRect(2000, 100, 400, 300)}, // on the second screen
        {QRect(1850, 100, 400, 300), {}, QRect(1920, 100, 400, 300)}, // across both: on the one with more of it
        {QRect(-500, -500, 3000, 2000), {}, QRect(0, 0, 1920, 1080)}, // over all of them
        {QRect(5, 5, 50, 20), {}, QRect(5, 5, 50, 20)},               // smaller than a grip
        {QRect(1700, 900, 600, 300), {}, QRect(1320, 780, 600, 300)}, // over the right and bottom edges
        {QRect(100, 100, 2500, 1500), QSize(2000, 500), QRect(0, 0, 2000, 1080)}, // can be no narrower
        {QRect(2000, 800, 400, 300), {}, QRect(40, 40, 400, 300)},                // below the second screen
        {QRect(1830, 1050, 400, 300), {}, QRect(40, 40, 400, 300)},               // only a sliver on the first
        {QRect(5000, 5000, 2500, 1500), {}, QRect(40, 40, 1880, 1040)}, // off every screen, larger than the primary
    };
    for (const auto &c : cases)
        EXPECT_EQ(rv::onAScreen(c.frame, layout, c.smallest), c.opened)
            << c.frame.x() << " " << c.frame.y() << " " << c.frame.width() << " " << c.frame.height();
}

// On the offscreen platform's screen, a window and its frame (2 pixels each side there).
TEST(WindowPlacement, AShownWindowKeepsItsFrameWithinTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    rv::WindowsOnScreen keeper;
    qApp->installEventFilter(&keeper);
    QMainWindow window;
    window.setGeometry(screen.right() - 300, 200, screen.width() + 100, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The second placement, once the frame is known, takes in its edges.
    EXPECT_TRUE(waitFor([&] { return screen.contains(window.frameGeometry()); }))
        << window.frameGeometry().x() << " " << window.frameGeometry().width();
    EXPECT_EQ(window.frameGeometry().width(), screen.width());
    EXPECT_EQ(window.geometry().y(), 200) << "a window within the screen's height stays where it was";
    qApp->removeEventFilter(&keeper);
}

TEST(WindowPlacement, FirstOpenStoresTheCreatedFrame)
{
    rv::WindowSettings state;
    QMainWindow window;
    window.setGeometry(60, 70, 320, 240);
    rv::WindowPlacement placement(&window, rv::kBroadcastScheduleWindowNumber, state);
    placement.openStep();
    EXPECT_TRUE(placement.didSetOurPositionFromSaved());
    EXPECT_TRUE(state.windowWasOpen[rv::kBroadcastScheduleWindowNumber]);
    EXPECT_EQ(state.windowLeft[rv::kBroadcastScheduleWindowNumber], 60);
    EXPECT_EQ(state.windowTop[rv::kBroadcastScheduleWindowNumber], 70);
    EXPECT_EQ(state.windowWidth[rv::kBroadcastScheduleWindowNumber], 320);
    EXPECT_EQ(state.windowHeight[rv::kBroadcastScheduleWindowNumber], 240);
    EXPECT_FALSE(state.windowWasOpen[rv::kLogbookWindowNumber]);
}

TEST(WindowPlacement, SavedFrameIsAppliedAndMovesRecordedOnlyAfterTheRestore)
{
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(QRect(0, 0, 800, 600)));
    rv::WindowSettings state;
    const int n = rv::kGraphicalScheduleWindowNumber;
    state.windowLeft[n] = 150;
    state.windowTop[n] = 30; // too high up: not applied
    state.windowWidth[n] = 400;
    state.windowHeight[n] = 300;

    QMainWindow window;
    window.setGeometry(10, 80, 200, 150);
    rv::WindowPlacement placement(&window, n, state);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(window.pos() + QPoint(5, 5)); // before the restore
    QCoreApplication::processEvents();
    EXPECT_EQ(state.windowLeft[n], 150) << "a move before the restore overwrote the saved frame";

    placement.openStep();
    EXPECT_EQ(window.geometry(), QRect(150, 85, 400, 300));
    EXPECT_EQ(state.windowTop[n], 30) << "the restore itself stores nothing";

    window.setGeometry(200, 120, 420, 310);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.windowLeft[n], 200);
    EXPECT_EQ(state.windowTop[n], 120);
    EXPECT_EQ(state.windowWidth[n], 420);
    EXPECT_EQ(state.windowHeight[n], 310);
}

TEST(WindowPlacement, OnlyAUserCloseClearsTheOpenFlag)
{
    rv::WindowSettings state;
    QMainWindow window;
    rv::WindowPlacement placement(&window, rv::kLogbookWindowNumber, state);
    placement.openStep();
    placement.closeStep(true);
    EXPECT_TRUE(state.windowWasOpen[rv::kLogbookWindowNumber]) << "closed by quitting";
    placement.closeStep(false);
    EXPECT_FALSE(state.windowWasOpen[rv::kLogbookWindowNumber]) << "closed by the user";
}
