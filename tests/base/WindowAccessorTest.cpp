/*
 * Checks the window accessor. The first call to singleWindow<T> constructs T with WindowCreation,
 * runs its openStep, and hands back the same window on every later call. existingWindow<T> is null
 * while no window exists. Once the window is closed and deleted, the next reference builds a new
 * one. The counters are static and shared, so the second test's counts assume the first test has
 * run.
 */
#include "base/SingleWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>

namespace {

// A window whose open step refers to itself through its accessor.
class ProbeWindow : public QMainWindow {
public:
    explicit ProbeWindow(rv::WindowCreation) { ++created; }
    void openStep()
    {
        // The accessor is called from inside the open step, so the window must already be
        // reachable as the single window while it opens.
        reachedItself = &rv::singleWindow<ProbeWindow>() == this;
        ++opened;
    }

    static inline int created = 0;
    static inline int opened = 0;
    bool reachedItself = false;
};

} // namespace

TEST(WindowAccessor, FirstReferenceCreatesAndOpensOneWindow)
{
    EXPECT_EQ(rv::existingWindow<ProbeWindow>(), nullptr);
    ProbeWindow &first = rv::singleWindow<ProbeWindow>();
    EXPECT_TRUE(first.reachedItself) << "the open step reached a window other than itself";
    EXPECT_EQ(&rv::singleWindow<ProbeWindow>(), &first);
    EXPECT_EQ(ProbeWindow::created, 1);
    EXPECT_EQ(ProbeWindow::opened, 1);
    EXPECT_EQ(rv::existingWindow<ProbeWindow>(), &first);
}

TEST(WindowAccessor, ReferenceAfterACloseCreatesANewWindow)
{
    ProbeWindow &first = rv::singleWindow<ProbeWindow>();
    first.show();
    first.close();
    // Runs pending deferred deletions now, so the closed window is gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rv::existingWindow<ProbeWindow>(), nullptr);

    ProbeWindow &second = rv::singleWindow<ProbeWindow>();
    // The counts are 2 because the static counters carry over from the first test.
    EXPECT_EQ(ProbeWindow::created, 2);
    EXPECT_EQ(ProbeWindow::opened, 2);
    EXPECT_TRUE(second.reachedItself);
}
