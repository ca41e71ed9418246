// Every window the program opens lies within the screen's available area, its
// frame included, whether it opens at its design frame or at a stored one.
// This test's one screen is 1600 by 1000 pixels, smaller than the satellite
// viewer's design. Every window also serves the keyboard and screen readers:
// each of its controls has a name in words, Tab goes through them as the eye
// reads the window, and Close (Ctrl+W) closes it.
#include "ProgramWindows.h"
#include "WaitFor.h"
#include "app/App.h"
#include "base/ReadingOrder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

class WindowsOnScreen : public ProgramWindowsTest {
protected:
    static void expectAllOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(1600, 1000)) << "the test's screen";
        const QList<QWidget *> shown = shownWindows();
        ASSERT_FALSE(shown.isEmpty());
        waitFor([&] {
            return std::all_of(shown.cbegin(), shown.cend(),
                               [&](const QWidget *window) { return screen.contains(window->frameGeometry()); });
        });
        for (QWidget *window : shown)
            EXPECT_TRUE(screen.contains(window->frameGeometry())) << describe(*window);
    }
};

class EachWindow : public WindowsOnScreen, public ::testing::WithParamInterface<OpenedWindow> { };

} // namespace

TEST_P(EachWindow, OpensWithinTheScreen)
{
    GetParam().open();
    expectAllOnScreen();
}

// A screen reader says each control by a name in words ("<<<" or "R" is
// none) and its help text as its description.
TEST_P(EachWindow, EveryControlHasANameInWords)
{
    GetParam().open();
    const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
    int controls = 0;
    for (QWidget *window : shownWindows()) {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!isControl(*widget))
                continue;
            ++controls;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            // On Linux a popup's own name is its current row, and its name in
            // words is the one the window gives it.
            const auto *popup = qobject_cast<const QComboBox *>(widget);
            const QString name = popup ? popup->accessibleName() : accessible->text(QAccessible::Name);
            EXPECT_TRUE(name.contains(word)) << describe(*window) << ": " << widget->objectName().toStdString()
                                             << " is called \"" << name.toStdString() << "\"";
            if (!widget->toolTip().isEmpty()) {
                EXPECT_EQ(accessible->text(QAccessible::Description), widget->toolTip())
                    << widget->objectName().toStdString();
            }
        }
    }
    EXPECT_GT(controls, 0);
}

// The Tab key goes through the controls of the window in front, line by line
// from the top and each line from the left (rv::readingOrder), once each and
// round to the first again, whichever window it is. (The walk follows the
// window's focus chain as the Tab key does, and so passes through a text
// field that keeps the Tab key for its text.)
TEST_P(EachWindow, TabGoesThroughTheControlsInReadingOrder)
{
    GetParam().open();
    QWidget *front = nullptr;
    waitFor([&] { return (front = QApplication::activeWindow()) != nullptr; });
    ASSERT_NE(front, nullptr);
    auto *mainWindow = qobject_cast<QMainWindow *>(front);
    QWidget *form = mainWindow ? mainWindow->centralWidget() : front;
    const auto isTabStop = [front](const QWidget *widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(front) && widget->isEnabled() &&
            !widget->focusProxy() && !widget->isWindow();
    };
    std::vector<QWidget *> stops;
    std::vector<QRect> frames;
    for (QWidget *child : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (isTabStop(child)) {
            stops.push_back(child);
            frames.push_back(child->geometry());
        }
    if (stops.size() < 2)
        return; // a window of one control has no order to keep
    QStringList expected;
    for (const std::size_t stop : rv::readingOrder(frames))
        expected << stops[stop]->objectName();
    expected << expected.front();

    QWidget *const first = form->findChild<QWidget *>(expected.front(), Qt::FindDirectChildrenOnly);
    QStringList visited{first->objectName()};
    QWidget *stop = first;
    do {
        do
            stop = stop->nextInFocusChain();
        while (stop != first && !isTabStop(stop));
        visited << stop->objectName();
    } while (stop != first && visited.size() <= expected.size());
    EXPECT_EQ(visited.join(", ").toStdString(), expected.join(", ").toStdString()) << GetParam().name;
}

// Close (Ctrl+W) closes the window in front, whichever it is.
TEST_P(EachWindow, ClosesFromTheKeyboard)
{
    GetParam().open();
    QWidget *front = nullptr;
    waitFor([&] { return (front = QApplication::activeWindow()) != nullptr; });
    ASSERT_NE(front, nullptr);
    QPointer<QWidget> window = front;
    QTest::keyClick(front, Qt::Key_W, Qt::ControlModifier);
    waitFor([&] { return !window || !window->isVisible(); });
    EXPECT_TRUE(!window || !window->isVisible()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Program, EachWindow, ::testing::ValuesIn(programWindows()), windowTestName);

// Frames stored on a larger screen, beyond this one's right and bottom edges.
TEST_F(WindowsOnScreen, FramesStoredBeyondTheScreenAreRestoredWithinIt)
{
    rv::WindowSettings &windows = App().settings().windows;
    for (int number :
         {rv::kBroadcastScheduleWindowNumber, rv::kLogbookWindowNumber, rv::kGraphicalScheduleWindowNumber}) {
        windows.windowLeft[number] = 1200;
        windows.windowTop[number] = 700;
        windows.windowWidth[number] = 1400;
        windows.windowHeight[number] = 900;
        App().showSecondaryWindow(number);
    }
    windows.receiveWindowLeft = 900;
    windows.receiveWindowTop = 400;
    windows.receiveWindowWidth = 1500;
    windows.receiveWindowHeight = 900;
    App().showReceiveWindow();
    expectAllOnScreen();
    EXPECT_EQ(shownWindows().size(), 4);
}
