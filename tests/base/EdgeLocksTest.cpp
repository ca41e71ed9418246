/*
 * Tests rv::EdgeLocks, which keeps the chosen edges of each locked control at their design
 * distance from a container's edges as the container is resized. The fixture builds a shown 400 x
 * 300 container with four controls whose lock sets differ, so resize events reach the locks before
 * any test runs.
 */
#include "base/EdgeLocks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

using rv::EdgeLocks;

namespace {

// A visible container designed at 400 x 300 with one control per lock kind.
class EdgeLocksTest : public ::testing::Test {
protected:
    EdgeLocksTest()
    {
        container = new QWidget(&top);
        container->setGeometry(0, 0, 400, 300);
        locks = new EdgeLocks(container, QSize(400, 300));
        fixed = add(QRect(10, 10, 50, 20), EdgeLocks::Left | EdgeLocks::Top);
        filling =
            add(QRect(20, 100, 340, 180), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
        // Its right edge is 10 from the container's right; with the left edge unlocked it keeps
        // its width of 20 and moves.
        rightColumn = add(QRect(370, 100, 20, 180), EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
        bottomRow = add(QRect(20, 285, 340, 15), EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom);
        top.resize(400, 300);
        top.show();
        QApplication::processEvents();
    }

    QWidget *add(QRect frame, EdgeLocks::Edges edges)
    {
        auto *control = new QWidget(container);
        control->setGeometry(frame);
        locks->lock(control, edges);
        return control;
    }

    QWidget top;
    QWidget *container;
    EdgeLocks *locks;
    QWidget *fixed, *filling, *rightColumn, *bottomRow;
};

} // namespace

TEST_F(EdgeLocksTest, LockedEdgesKeepTheirDistanceToTheContainer)
{
    // Grows by 100 by 50: filling becomes 440 by 230, the right column moves from 370 to 470, and
    // the bottom row from y 285 to 335.
    container->resize(500, 350);

    EXPECT_EQ(fixed->geometry(), QRect(10, 10, 50, 20));
    EXPECT_EQ(filling->geometry(), QRect(20, 100, 440, 230));
    EXPECT_EQ(rightColumn->geometry(), QRect(470, 100, 20, 230));
    EXPECT_EQ(bottomRow->geometry(), QRect(20, 335, 440, 15));

    container->resize(400, 300);
    EXPECT_EQ(filling->geometry(), QRect(20, 100, 340, 180)) << "shrinking back restores the design";
    EXPECT_EQ(rightColumn->geometry(), QRect(370, 100, 20, 180));
    EXPECT_EQ(bottomRow->geometry(), QRect(20, 285, 340, 15));
}

TEST_F(EdgeLocksTest, FramesChangedByCodeKeepFollowingTheEdges)
{
    // Code moves the filling control to the container's corner, as hiding a panel does.
    filling->setGeometry(0, 0, 360, 280);
    container->resize(450, 320);
    // At 400 by 300, the new frame leaves 40 on the right and 20 at the bottom; at 450 by 320 that
    // gives 410 by 300.
    EXPECT_EQ(filling->geometry(), QRect(0, 0, 410, 300));

    // Giving the panel back takes the same amounts off the size reached by then.
    filling->setGeometry(20, 100, filling->width() - 20, filling->height() - 100);
    // The frame set in code defines the new distances: 410 - 20 = 390 and 300 - 100 = 200.
    EXPECT_EQ(filling->geometry(), QRect(20, 100, 390, 200));
}
