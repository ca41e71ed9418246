/*
 * Tests that a WindowLife attached to a main window runs its close step on each close, telling it
 * whether the program is quitting, and clears the settings' open flag only when the user closed
 * the window. LivingWindow sets a frame, shows the window and calls opened(), so the settings
 * already hold that frame. Its quitting and failing flags steer the lambdas, which record each
 * close step in closes.
 */
#include "base/WindowLife.h"
#include "base/Guarded.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QStringList>

#include <stdexcept>

namespace {

// A window of the placement memory whose close step is recorded, and may fail.
struct LivingWindow {
    LivingWindow()
    {
        window.setGeometry(60, 70, 320, 240);
        window.show();
        life.opened();
    }

    rv::WindowSettings settings;
    bool quitting = false;
    bool failing = false;
    QStringList closes;
    QMainWindow window;
    // Declared last because members are built in declaration order, and the constructor and
    // lambdas use settings, window and the flags.
    rv::WindowLife life{&window, [this] { return quitting; },
                        [this](bool quittingNow) {
                            closes << (quittingNow ? "quitting" : "by the user");
                            if (failing)
                                throw std::runtime_error("close step failed");
                        },
                        rv::kLogbookWindowNumber, settings};
};

} // namespace

TEST(WindowLife, EveryCloseRunsTheCloseStepToldWhetherTheProgramQuits)
{
    LivingWindow living;
    // A reference, so each later check sees the flag as the closes change it.
    const bool &wasOpen = living.settings.windowWasOpen[rv::kLogbookWindowNumber];
    EXPECT_TRUE(wasOpen) << "the open step sets the open flag";
    EXPECT_EQ(living.settings.windowWidth[rv::kLogbookWindowNumber], 320) << "and stores the frame made";

    QStringList handlers;
    const rv::HandlerObserver before =
        rv::setHandlerObserver([&](const char *name) { handlers << QString::fromLatin1(name); });
    living.quitting = true;
    EXPECT_TRUE(living.window.close());
    EXPECT_TRUE(wasOpen) << "a close as the program quits keeps the flag for the next start";

    living.window.show();
    living.quitting = false;
    EXPECT_TRUE(living.window.close());
    EXPECT_FALSE(wasOpen) << "a close by the user clears it";
    // Restores the previous observer so other tests are not recorded.
    rv::setHandlerObserver(before);

    EXPECT_EQ(living.closes, (QStringList{"quitting", "by the user"}));
    EXPECT_EQ(handlers, (QStringList{"closeStep", "closeStep"}));
}

TEST(WindowLife, AFailedCloseStepStillClosesTheWindow)
{
    LivingWindow living;
    living.failing = true;
    EXPECT_TRUE(living.window.close());
    EXPECT_FALSE(living.window.isVisible());
    EXPECT_FALSE(living.settings.windowWasOpen[rv::kLogbookWindowNumber]);
}

TEST(WindowLife, AWindowWithoutAPlaceOnlyRunsItsCloseStep)
{
    int closes = 0;
    QMainWindow window;
    rv::WindowLife life(&window, {}, [&](bool quitting) { closes += quitting ? 100 : 1; });
    life.opened();
    window.show();
    EXPECT_TRUE(window.close());
    // Each quitting close adds 100 and each other close adds 1, so 1 means one close, with the
    // empty query counted as not quitting.
    EXPECT_EQ(closes, 1) << "no quitting query: never quitting";
}
