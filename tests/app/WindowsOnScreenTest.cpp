// Every window the program opens lies within the screen's available area, its
// frame included, whether it opens at its design frame or at a stored one.
// This test's one screen is 1600 by 1000 pixels, smaller than the satellite
// viewer's design. Every window also serves the keyboard and screen readers:
// each of its controls has a name in words, and Close (Ctrl+W) closes it.
#include "AnsweringDialogs.h"
#include "RecordingEngine.h"
#include "WaitFor.h"
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/SyslogWindow.h"
#include "receivers/KiwiWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Window)
            shown << top;
    return shown;
}

std::string describe(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    return QString("%1 \"%2\" at %3,%4 %5x%6")
        .arg(window.metaObject()->className(), window.windowTitle())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .toStdString();
}

// The widgets a user works or reads as a control, made by the program (with
// a design name; Qt's own parts of a control are named "qt_..." or not at all).
bool isControl(const QWidget &widget)
{
    const QString name = widget.objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return false;
    return qobject_cast<const QAbstractButton *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
        qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSlider *>(&widget) ||
        qobject_cast<const QProgressBar *>(&widget) || qobject_cast<const QAbstractScrollArea *>(&widget) ||
        widget.inherits("rv::Canvas");
}

bool choose(const char *item)
{
    return rv::MainMenuBar::instance().choose(QString::fromLatin1(item));
}

struct OpenedWindow {
    const char *name;
    std::function<void(const QString &picture)> open; // shows the window as the program does
};

void PrintTo(const OpenedWindow &window, std::ostream *out)
{
    *out << window.name;
}

// Runs with the user's folders in a temporary folder, gives the application
// its settings back and closes every window afterwards.
class WindowsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            m_savedFolders << qgetenv(variable);
            qputenv(variable, m_folder.path().toUtf8());
        }
        m_savedSettings = App().settings();
        picture = m_folder.filePath("picture.png");
        QImage image(1810, 400, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(picture, "png"));
        dialogs.openAnswers = {picture};
    }
    void TearDown() override
    {
        for (QWidget *window : shownWindows())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App().settings() = m_savedSettings;
        qputenv("XDG_CONFIG_HOME", m_savedFolders.value(0));
        qputenv("XDG_DATA_HOME", m_savedFolders.value(1));
    }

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

    QString picture;
    AnsweringDialogs dialogs;
    RecordingEngine engine;

private:
    QTemporaryDir m_folder;
    QList<QByteArray> m_savedFolders;
    rv::Settings m_savedSettings;
};

class EachWindow : public WindowsOnScreen, public ::testing::WithParamInterface<OpenedWindow> { };

} // namespace

TEST_P(EachWindow, OpensWithinTheScreen)
{
    GetParam().open(picture);
    expectAllOnScreen();
}

// A screen reader says each control by a name in words ("<<<" or "R" is
// none) and its help text as its description.
TEST_P(EachWindow, EveryControlHasANameInWords)
{
    GetParam().open(picture);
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

// Close (Ctrl+W) closes the window in front, whichever it is.
TEST_P(EachWindow, ClosesFromTheKeyboard)
{
    GetParam().open(picture);
    QWidget *front = nullptr;
    waitFor([&] { return (front = QApplication::activeWindow()) != nullptr; });
    ASSERT_NE(front, nullptr);
    QPointer<QWidget> window = front;
    QTest::keyClick(front, Qt::Key_W, Qt::ControlModifier);
    waitFor([&] { return !window || !window->isVisible(); });
    EXPECT_TRUE(!window || !window->isVisible()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Program, EachWindow,
    ::testing::Values(OpenedWindow{"SatelliteViewer", [](const QString &) { choose("FileOpenSatelliteImage"); }},
                      OpenedWindow{"ImageEditor", [](const QString &) { choose("FileEditReceivedImage"); }},
                      OpenedWindow{"Preferences", [](const QString &) { choose("EditPreferences"); }},
                      OpenedWindow{"Logbook", [](const QString &) { choose("EditLoggingWindow"); }},
                      OpenedWindow{"Schedule", [](const QString &) { choose("EditUpcomingTransmissions"); }},
                      OpenedWindow{"GraphicalSchedule", [](const QString &) { choose("EditGraphicalScheduleWindow"); }},
                      OpenedWindow{"ProgrammableSchedule",
                                   [](const QString &) { choose("FileNewProgrammableScheduleWindow"); }},
                      OpenedWindow{"ReceiveWindow", [](const QString &) { App().showReceiveWindow(); }},
                      OpenedWindow{"LogWindow", [](const QString &) { App().syslogWindow().show(); }},
                      OpenedWindow{"KiwiSdr", [](const QString &) { App().showInFront(App().kiwiWindow()); }}),
    [](const ::testing::TestParamInfo<OpenedWindow> &each) { return std::string(each.param.name); });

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
