// Binding a signal to a handler: the handler runs under its member's name,
// with the signal's arguments when it takes them, and nothing it throws
// reaches Qt.
#include "base/Handler.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimer>

#include <stdexcept>

using rv::handler;

namespace {

// A window's handlers, each noting what it was given.
struct Window : QObject {
    void boxToggled(bool checked) { toggles << checked; }
    void tick() { ++ticks; }
    void failingTick() { throw std::runtime_error("no engine"); }

    QList<bool> toggles;
    int ticks = 0;
};

// Records the handlers observed while it lives.
class ObservedHandlers {
public:
    ObservedHandlers()
        : m_previous(rv::setHandlerObserver([this](const char *name) { names << QString::fromLatin1(name); }))
    {
    }
    ~ObservedHandlers() { rv::setHandlerObserver(m_previous); }
    QStringList names;

private:
    rv::HandlerObserver m_previous;
};

} // namespace

TEST(Handler, IsNamedAfterItsMember)
{
    EXPECT_STREQ(handler<&Window::boxToggled>.name, "boxToggled");
    EXPECT_STREQ(handler<&Window::tick>.name, "tick");
    EXPECT_EQ(handler<&Window::tick>.method, &Window::tick);
}

TEST(Handler, RunsWithTheSignalsArgumentsWhenItTakesThem)
{
    Window window;
    QCheckBox box;
    ObservedHandlers observed;
    rv::bindHandler(&box, &QCheckBox::toggled, &window, handler<&Window::boxToggled>);
    rv::bindHandler(&box, &QCheckBox::toggled, &window, handler<&Window::tick>);

    box.setChecked(true);
    box.setChecked(false);

    EXPECT_EQ(window.toggles, (QList<bool>{true, false}));
    EXPECT_EQ(window.ticks, 2);
    EXPECT_EQ(observed.names, (QStringList{"boxToggled", "tick", "boxToggled", "tick"}));
}

TEST(Handler, WhatAHandlerThrowsBecomesAWarningNamedAfterIt)
{
    Window window;
    QTimer timer;
    LogCapture log;
    rv::bindHandler(&timer, &QTimer::timeout, &window, handler<&Window::failingTick>);

    EXPECT_NO_THROW(QMetaObject::invokeMethod(&timer, "timeout"));

    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0], "failingTick: no engine");
}

// The other objects' callbacks run guarded the same way, unobserved.
TEST(Handler, AGuardedCallbackRunsUnobserved)
{
    Window window;
    QTimer timer;
    ObservedHandlers observed;
    LogCapture log;
    rv::bindGuarded(&timer, &QTimer::timeout, &window, handler<&Window::tick>);
    rv::bindGuarded(&timer, &QTimer::timeout, &window, handler<&Window::failingTick>);

    EXPECT_NO_THROW(QMetaObject::invokeMethod(&timer, "timeout"));

    EXPECT_EQ(window.ticks, 1);
    EXPECT_TRUE(observed.names.isEmpty()) << observed.names.join(", ").toStdString();
    EXPECT_EQ(log.lines, QStringList{"failingTick: no engine"});
}

TEST(Handler, TheBindingEndsWithItsOwner)
{
    QCheckBox box;
    {
        Window window;
        rv::bindHandler(&box, &QCheckBox::toggled, &window, handler<&Window::boxToggled>);
    }
    EXPECT_NO_THROW(box.setChecked(true));
}
