// A screen reader hears every popup of the program's windows by its name and
// the row chosen, over AT-SPI, the accessibility bus a Linux screen reader
// reads: the program shows its windows on a desktop of the test's own (an X
// display, a session bus and the accessibility bus with the screen reader's
// switch on), and a client of that bus (atspi_popup_reader, on libatspi)
// reads them as a screen reader does. Skipped, saying why, where that desktop
// cannot start.
#include "PrivateDesktop.h"
#include "ProgramWindows.h"
#include "QtPrinters.h"
#include "RecordingEngine.h"
#include "WaitFor.h"
#include "app/App.h"
#include "base/ThreadsAtExit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

std::string g_noDesktop = "the desktop was not started";

// A popup as a screen reader hears it, or as the window shows it.
struct Popup {
    QString window;
    QString name;
    QString text;     // its Text interface's text, "-" where it has none
    QString value;    // its Value interface's value, "-" where it has none
    QString selected; // the rows of its list that are selected, "|" between, "-" for none
    QString interfaces;
};

bool operator==(const Popup &a, const Popup &b)
{
    return a.window == b.window && a.name == b.name && a.text == b.text && a.selected == b.selected;
}

std::ostream &operator<<(std::ostream &out, const Popup &popup)
{
    return out << '"' << popup.name.toStdString() << "\" of \"" << popup.window.toStdString() << "\": text \""
               << popup.text.toStdString() << "\", value " << popup.value.toStdString() << ", selected row \""
               << popup.selected.toStdString() << "\" (" << popup.interfaces.toStdString() << ")";
}

// The popups of the program's windows on the screen, as a screen reader
// hears them; the reader's complaint, if it read none.
QList<Popup> heardPopups(QString &complaint)
{
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral(ATSPI_POPUP_READER), {QString::number(QCoreApplication::applicationPid()), "60"});
    // The program answers the reader from its event loop.
    waitFor([&] { return reader.state() == QProcess::NotRunning; }, 120000);
    QList<Popup> heard;
    for (const QByteArray &line : reader.readAllStandardOutput().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() == 7 && fields[2] == QLatin1String("showing"))
            heard.append({fields[0], fields[1], fields[3], fields[4], fields[5], fields[6]});
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        complaint = QString::fromUtf8(reader.readAllStandardError()) + reader.errorString();
    return heard;
}

// The popups the program's windows show, with the row each shows.
QList<Popup> shownPopups()
{
    QList<Popup> shown;
    for (QWidget *window : shownWindows())
        for (QComboBox *popup : window->findChildren<QComboBox *>())
            if (popup->isVisibleTo(window))
                shown.append({window->windowTitle(),
                              popup->accessibleName(),
                              popup->currentText(),
                              {},
                              popup->currentText().isEmpty() ? QStringLiteral("-") : popup->currentText(),
                              {}});
    return shown;
}

class ScreenReader : public ProgramWindowsTest, public ::testing::WithParamInterface<OpenedWindow> {
protected:
    void SetUp() override
    {
        if (!g_noDesktop.empty())
            GTEST_SKIP() << "No desktop for a screen reader: " << g_noDesktop;
        ProgramWindowsTest::SetUp();
        GetParam().open();
        ASSERT_TRUE(waitFor([] { return !shownWindows().isEmpty(); })) << "no window opened";
    }

    // Each popup the windows show is heard by its name in words, and the row
    // it shows as its text and as the one selected row of its list.
    static void expectEveryPopupHeard()
    {
        // The rows are compared with those shown as the reader read them
        // (a window may fill a popup meanwhile, as the input popup once its
        // sound devices are listed).
        QList<Popup> shown;
        QList<Popup> heard;
        QString complaint;
        for (int reading = 0; reading < 3; ++reading) {
            const QList<Popup> before = shownPopups();
            heard = heardPopups(complaint);
            shown = shownPopups();
            if (shown == before)
                break;
        }
        ASSERT_TRUE(complaint.isEmpty()) << complaint.toStdString();
        EXPECT_EQ(heard.size(), shown.size()) << "popups heard and shown";
        for (const Popup &popup : shown) {
            const auto same = std::find_if(heard.cbegin(), heard.cend(), [&](const Popup &each) {
                return each.window == popup.window && each.name == popup.name;
            });
            ASSERT_NE(same, heard.cend()) << "no popup named \"" << popup.name.toStdString() << "\" heard in \""
                                          << popup.window.toStdString() << "\"";
            EXPECT_FALSE(same->name.isEmpty()) << *same;
            EXPECT_EQ(same->text, popup.text) << *same;
            EXPECT_EQ(same->selected, popup.selected) << *same;
        }
    }
};

} // namespace

TEST_P(ScreenReader, HearsEachPopupByItsNameAndTheRowChosen)
{
    expectEveryPopupHeard();
}

// A row chosen from the keyboard, as a user does, is what is heard next.
TEST_P(ScreenReader, HearsTheRowAUserChooses)
{
    for (QWidget *window : shownWindows())
        for (QComboBox *popup : window->findChildren<QComboBox *>())
            if (popup->isVisibleTo(window) && popup->isEnabled() && popup->count() > 1) {
                popup->setFocus();
                QTest::keyClick(popup, popup->currentIndex() + 1 < popup->count() ? Qt::Key_Down : Qt::Key_Up);
            }
    expectEveryPopupHeard();
}

INSTANTIATE_TEST_SUITE_P(Program, ScreenReader, ::testing::ValuesIn(programWindows()), windowTestName);

int main(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    const bool onlyListing = std::any_of(
        argv, argv + argc, [](const char *argument) { return std::strcmp(argument, "--gtest_list_tests") == 0; });
    PrivateDesktop desktop;
    if (!onlyListing && desktop.start()) {
        desktop.enter();
        qputenv("QT_QPA_PLATFORM", "xcb");
        g_noDesktop.clear();
    } else if (!onlyListing) {
        g_noDesktop = desktop.whyNot();
    }
    int result = 0;
    {
        rv::App application(argc, argv);
        application.engine().useLibrary(RecordingEngine::libraryPath());
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
