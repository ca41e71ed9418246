/*
 * Tests the syslog window that App creates on first reference. Each test gives a RecordingEngine
 * text under syslog, lets the window's logTimer run through runOut, and reads back the logText
 * editor. SetUp clears the window's remembered open flag and width so settings from an earlier
 * test cannot shape the window. TearDown closes any window still present. Text fetched from the
 * engine accumulates in the editor, which is capped by kMaxLines and kMaxCharacters.
 */
#include "Controls.h"
#include "RecordingEngine.h"

#include "app/App.h"
#include "app/SyslogWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

namespace {

class SyslogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App().settings().windows.windowWasOpen[rv::kSyslogWindowNumber] = false;
        App().settings().windows.windowWidth[rv::kSyslogWindowNumber] = 0;
    }

    void TearDown() override
    {
        if (rv::SyslogWindow *window = rv::existingWindow<rv::SyslogWindow>())
            window->close();
        // A closed window disappears only when deferred deletions are delivered, as the
        // fresh-window test shows; without this the next test's first reference could reach the
        // old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the whole editor text, not just this fetch, since each fetch is appended to what was
    // shown before.
    QString pump(const char *engineText)
    {
        engine.setText("syslog", engineText);
        rv::SyslogWindow &window = App().syslogWindow();
        runOut(window, "logTimer");
        return control<QPlainTextEdit>(window, "logText")->toPlainText();
    }

    RecordingEngine engine;
};

} // namespace

TEST_F(SyslogWindowTest, EngineTextIsAppendedAsReceivedAndShownPlain)
{
    EXPECT_EQ(pump("tone 300 Hz "), "tone 300 Hz ");
    EXPECT_EQ(pump("detected\n<b>start</b>\n"), "tone 300 Hz detected\n<b>start</b>\n")
        << "no line end is added; markup is shown as typed";
    rv::SyslogWindow &window = App().syslogWindow();
    // Scrolled to the top, an empty fetch must keep the view at 0 rather than moving it.
    control<QPlainTextEdit>(window, "logText")->verticalScrollBar()->setValue(0);
    EXPECT_EQ(pump(""), "tone 300 Hz detected\n<b>start</b>\n");
    EXPECT_EQ(control<QPlainTextEdit>(window, "logText")->verticalScrollBar()->value(), 0)
        << "an empty fetch leaves the view alone";
}

TEST_F(SyslogWindowTest, OldLinesAreDroppedWhenTheTextGrows)
{
    QByteArray lines;
    for (int i = 0; i < rv::SyslogWindow::kMaxLines + 1000; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    const QString shown = pump(lines.constData());
    EXPECT_LE(shown.count('\n'), rv::SyslogWindow::kMaxLines);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("line %1\n").arg(rv::SyslogWindow::kMaxLines + 999)));
    EXPECT_FALSE(shown.startsWith("line 0\n"));

    // A single line with no break, 50000 characters over the cap, checks that the character cap
    // also trims and keeps the end of the text.
    const QByteArray oneLongLine(rv::SyslogWindow::kMaxCharacters + 50000, 'x');
    const QString longShown = pump((oneLongLine + "!").constData());
    EXPECT_LE(longShown.size(), rv::SyslogWindow::kMaxCharacters);
    EXPECT_TRUE(longShown.endsWith("x!"));
}

TEST_F(SyslogWindowTest, TheFirstReferenceCreatesTheWindowShownWithItsTimerRunning)
{
    ASSERT_EQ(rv::existingWindow<rv::SyslogWindow>(), nullptr);
    App().syslogWindow();
    rv::SyslogWindow *window = rv::existingWindow<rv::SyslogWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(control<QTimer>(*window, "logTimer")->isActive());
    EXPECT_EQ(control<QTimer>(*window, "logTimer")->interval(), 1000);
    EXPECT_TRUE(control<QPlainTextEdit>(*window, "logText")->toPlainText().isEmpty());
    EXPECT_EQ(window->windowTitle(), "SysLog");
    EXPECT_TRUE(App().settings().windows.windowWasOpen[rv::kSyslogWindowNumber]);
    EXPECT_EQ(App().settings().windows.windowWidth[rv::kSyslogWindowNumber], 600) << "the created frame is remembered";
}

TEST_F(SyslogWindowTest, AUserCloseClearsTheOpenFlag)
{
    App().syslogWindow();
    EXPECT_TRUE(App().settings().windows.windowWasOpen[rv::kSyslogWindowNumber]);
    App().syslogWindow().close();
    EXPECT_FALSE(App().settings().windows.windowWasOpen[rv::kSyslogWindowNumber]);
}

TEST_F(SyslogWindowTest, AfterACloseTheNextReferenceMakesAFreshWindow)
{
    pump("old text");
    App().syslogWindow().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rv::existingWindow<rv::SyslogWindow>(), nullptr);
    EXPECT_TRUE(control<QPlainTextEdit>(App().syslogWindow(), "logText")->toPlainText().isEmpty());
}
