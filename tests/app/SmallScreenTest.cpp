// Every window lays out inside a small screen: this test runs on one screen
// of 1024 by 768 pixels and again on one of 1366 by 768 (SMALL_SCREEN). Each
// window of the program, and each kind of dialog it shows, opens within the
// screen's available area, its frame included, and every control and
// caption it shows lies whole inside the window and inside each widget that
// holds it, nothing cut at an edge: as the program places the window, and
// again once it is made as small as a desktop leaves room for, with a panel
// of 32 pixels and window frames of a 40-pixel title bar and 4-pixel borders.
#include "ProgramWindows.h"
#include "WaitFor.h"
#include "app/App.h"
#include "base/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// A control or a caption with a text that the window shows: of the
// program's own windows those it names (Qt's parts of a control aside), of a
// dialog every one.
bool isShownPart(const QWidget &widget, const QWidget &window)
{
    if (!widget.isVisibleTo(&window))
        return false;
    const bool dialog = qobject_cast<const QDialog *>(&window) != nullptr;
    if (const auto *caption = qobject_cast<const QLabel *>(&widget))
        return !caption->text().isEmpty() && (dialog || !caption->objectName().isEmpty());
    if (!dialog)
        return isControl(widget);
    return qobject_cast<const QAbstractButton *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
        qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget) ||
        qobject_cast<const QAbstractSlider *>(&widget);
}

// Where `part` lies outside a widget that holds it (its window among them),
// said; empty when it lies inside all of them.
std::string whereCut(const QWidget &part, const QWidget &window)
{
    for (const QWidget *widget = &part; widget != &window && widget->parentWidget(); widget = widget->parentWidget()) {
        const QWidget &holder = *widget->parentWidget();
        if (!holder.rect().contains(widget->geometry())) {
            const QRect frame = widget->geometry();
            return QString("%1 at %2,%3 %4x%5 lies outside %6 (%7x%8)")
                .arg(widget->objectName())
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .arg(holder.objectName().isEmpty() ? holder.metaObject()->className() : holder.objectName())
                .arg(holder.width())
                .arg(holder.height())
                .toStdString();
        }
    }
    return {};
}

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window lies on the screen, and every part it shows lies whole inside it.
void expectEveryPartWhole(QWidget &window, const std::string &when)
{
    EXPECT_TRUE(availableArea().contains(window.frameGeometry())) << when << describe(window);
    int parts = 0;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!isShownPart(*widget, window))
            continue;
        ++parts;
        const std::string cut = whereCut(*widget, window);
        EXPECT_TRUE(cut.empty()) << when << describe(window) << ": " << cut;
    }
    EXPECT_GT(parts, 0) << when << describe(window);
}

// The window made as small as a desktop with a panel and window frames leaves
// room for on this screen, where it can be made that small.
void shrinkForPanelAndFrames(QWidget &window)
{
    const QSize room = availableArea().size() - QSize(2 * 4, 32 + 40 + 4);
    window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));
    QCoreApplication::processEvents();
}

class OnASmallScreen : public EachProgramWindow {
protected:
    void SetUp() override
    {
        ASSERT_EQ(availableArea().size(), QSize(SMALL_SCREEN)) << "the test's screen";
        EachProgramWindow::SetUp();
    }
};

struct ShownDialog {
    const char *name;
    std::function<void()> show; // shows the dialog through the real dialog layer
};

void PrintTo(const ShownDialog &dialog, std::ostream *out)
{
    *out << dialog.name;
}

class DialogOnASmallScreen : public ::testing::TestWithParam<ShownDialog> { };

} // namespace

TEST_P(OnASmallScreen, ShowsEveryControlWhole)
{
    GetParam().open();
    const QList<QWidget *> shown = shownWindows();
    ASSERT_FALSE(shown.isEmpty());
    waitFor([&] {
        return std::all_of(shown.cbegin(), shown.cend(),
                           [&](const QWidget *window) { return availableArea().contains(window->frameGeometry()); });
    });
    for (QWidget *window : shown) {
        expectEveryPartWhole(*window, "");
        shrinkForPanelAndFrames(*window);
        expectEveryPartWhole(*window, "with a panel and window frames: ");
    }
}

INSTANTIATE_TEST_SUITE_P(SMALL_SCREEN_NAME, OnASmallScreen, ::testing::ValuesIn(programWindows()), windowTestName);

TEST_P(DialogOnASmallScreen, ShowsEveryControlWhole)
{
    bool checked = false;
    const std::function<void()> check = [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            QTimer::singleShot(20, check);
            return;
        }
        waitFor([&] { return availableArea().contains(dialog->frameGeometry()); });
        expectEveryPartWhole(*dialog, "");
        checked = true;
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->reject();
        else
            dialog->close();
    };
    QTimer::singleShot(0, check);
    GetParam().show();
    EXPECT_TRUE(checked);
}

// The program's dialogs, each of a kind: its About box and its longest
// question as it asks them, and its file and colour dialogs.
INSTANTIATE_TEST_SUITE_P(
    SMALL_SCREEN_NAME, DialogOnASmallScreen,
    ::testing::Values(
        ShownDialog{"About", [] { chooseMenuItem("EditAboutKorvaneZORivadurEvu"); }},
        ShownDialog{"Question",
                    [] {
                        rv::dialogLayer().ask(
                            nullptr,
                            {QStringLiteral("12 lines of \"/home/user/Documents/Radiofax/Weekday schedule of the "
                                            "northern Atlantic.txt\" could not be read as schedule entries; saving "
                                            "to that file drops them."),
                             QStringLiteral("Save As writes the schedule to another file and leaves this one as it "
                                            "is."),
                             {QStringLiteral("Save As..."), QStringLiteral("Drop and Save"),
                              QStringLiteral("Cancel")}});
                    }},
        ShownDialog{"OpenFile",
                    [] {
                        rv::dialogLayer().openFile(nullptr, QStringLiteral("Open And Edit Received Image"), QString(),
                                                   QString());
                    }},
        ShownDialog{"SaveFile",
                    [] {
                        rv::dialogLayer().saveFile(nullptr, QStringLiteral("Save Programmable Schedule"),
                                                   QStringLiteral("schedule.txt"), QString());
                    }},
        ShownDialog{
            "SelectFolder",
            [] { rv::dialogLayer().selectFolder(nullptr, QStringLiteral("Receive Image Directory"), QString()); }},
        ShownDialog{"PickColor",
                    [] {
                        rv::dialogLayer().pickColor(nullptr, QStringLiteral("Select Spectrum Background Color"),
                                                    Qt::white);
                    }}),
    [](const ::testing::TestParamInfo<ShownDialog> &each) { return std::string(each.param.name); });
