#pragma once

// Every window the program opens, each shown as the program shows it (from
// its menu command, or as the application shows it), for the tests that go
// through all of them. A window that opens a picture takes the one the test
// answers the open dialog with.
#include "AnsweringDialogs.h"
#include "RecordingEngine.h"
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/SyslogWindow.h"
#include "receivers/KiwiWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct OpenedWindow {
    const char *name;
    std::function<void()> open; // shows the window as the program does
};

inline void PrintTo(const OpenedWindow &window, std::ostream *out)
{
    *out << window.name;
}

inline bool chooseMenuItem(const char *item)
{
    return rv::MainMenuBar::instance().choose(QString::fromLatin1(item));
}

inline std::vector<OpenedWindow> programWindows()
{
    return {{"SatelliteViewer", [] { chooseMenuItem("FileOpenSatelliteImage"); }},
            {"ImageEditor", [] { chooseMenuItem("FileEditReceivedImage"); }},
            {"Preferences", [] { chooseMenuItem("EditPreferences"); }},
            {"Logbook", [] { chooseMenuItem("EditLoggingWindow"); }},
            {"Schedule", [] { chooseMenuItem("EditUpcomingTransmissions"); }},
            {"GraphicalSchedule", [] { chooseMenuItem("EditGraphicalScheduleWindow"); }},
            {"ProgrammableSchedule", [] { chooseMenuItem("FileNewProgrammableScheduleWindow"); }},
            {"ReceiveWindow", [] { App().showReceiveWindow(); }},
            {"LogWindow", [] { App().syslogWindow().show(); }},
            {"KiwiSdr", [] { App().showInFront(App().kiwiWindow()); }}};
}

// The test's name of a window.
inline std::string windowTestName(const ::testing::TestParamInfo<OpenedWindow> &each)
{
    return each.param.name;
}

// A window by its kind, title and frame, for a failure's message.
inline std::string describe(const QWidget &window)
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
inline bool isControl(const QWidget &widget)
{
    const QString name = widget.objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return false;
    return qobject_cast<const QAbstractButton *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
        qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSlider *>(&widget) ||
        qobject_cast<const QProgressBar *>(&widget) || qobject_cast<const QAbstractScrollArea *>(&widget) ||
        widget.inherits("rv::Canvas");
}

// The program's windows on the screen now.
inline QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Window)
            shown << top;
    return shown;
}

// Runs with the user's folders in a temporary folder and a picture there that
// the open dialog answers with, gives the application its settings back and
// closes every window afterwards.
class ProgramWindowsTest : public ::testing::Test {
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
        if (m_savedFolders.isEmpty())
            return;
        App().settings() = m_savedSettings;
        qputenv("XDG_CONFIG_HOME", m_savedFolders.value(0));
        qputenv("XDG_DATA_HOME", m_savedFolders.value(1));
    }

    QString picture;
    AnsweringDialogs dialogs;
    RecordingEngine engine;

private:
    QTemporaryDir m_folder;
    QList<QByteArray> m_savedFolders;
    rv::Settings m_savedSettings;
};

// The same for each window in turn.
class EachProgramWindow : public ProgramWindowsTest, public ::testing::WithParamInterface<OpenedWindow> { };
