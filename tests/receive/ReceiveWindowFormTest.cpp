#include "Controls.h"
#include "base/Guarded.h"
#include "base/ReadingOrder.h"
#include "receive/ReceiveControl.h"
#include "receive/ReceiveWindow.h"

#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "reception/ReceiverLinkDriver.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A receive window built directly (not through its accessor), with a record
// of every handler that runs.
class ReceiveWindowFormTest : public ::testing::Test {
protected:
    // The open step may warn about the save folder; no dialog may block a test.
    QuietDialogs dialogs;
    TestServices services;

    ReceiveWindowFormTest()
    {
        previousObserver = rv::setHandlerObserver([this](const char *name) { ran << QString::fromLatin1(name); });
        window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    }
    ~ReceiveWindowFormTest() override
    {
        window.reset();
        rv::setHandlerObserver(previousObserver);
    }

    QObject *control(const char *name) const { return window->findChild<QObject *>(QLatin1String(name)); }
    QWidget *widget(const char *name) const { return window->findChild<QWidget *>(QLatin1String(name)); }

    void show()
    {
        window->show();
        QApplication::processEvents();
    }

    // Resizes the window so that its content area (below the menu bar) gets that size.
    void resizeContent(QSize contentSize)
    {
        const QSize menuBarAndFrame = window->size() - window->centralWidget()->size();
        window->resize(contentSize + menuBarAndFrame);
        QApplication::processEvents();
    }

    // Where each control of the content area stands now, by name.
    std::map<QString, QRect> frames() const
    {
        std::map<QString, QRect> all;
        for (QWidget *w : window->centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            all[w->objectName()] = w->geometry();
        return all;
    }

    // Every control but the `resized` ones stands where `before` had it.
    void expectFramesKeptExcept(const std::map<QString, QRect> &before, const std::set<QString> &resized) const
    {
        for (const auto &[name, frame] : frames())
            if (!resized.count(name)) {
                EXPECT_EQ(frame, before.at(name)) << name.toStdString();
            }
    }

    QStringList ran;
    rv::HandlerObserver previousObserver;
    std::unique_ptr<rv::ReceiveWindow> window;
};

void send(QObject *receiver, QEvent &&event)
{
    QApplication::sendEvent(receiver, &event);
}

} // namespace

void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << " x " << size.height();
}
void PrintTo(const QRect &frame, std::ostream *out)
{
    *out << frame.x() << ", " << frame.y() << ", " << frame.width() << " x " << frame.height();
}

namespace {

// Makes the named event of a control happen.
void fire(rv::ReceiveWindow &window, QObject *control, const QString &event)
{
    auto *widget = qobject_cast<QWidget *>(control);
    const QPointF inside(3, 3);
    if (event == "Action") {
        if (auto *timer = qobject_cast<QTimer *>(control))
            QMetaObject::invokeMethod(timer, "timeout");
        else if (auto *button = qobject_cast<QAbstractButton *>(control); button->isCheckable())
            button->toggle();
        else
            button->click();
    } else if (event == "Change") {
        auto *popup = qobject_cast<QComboBox *>(control);
        if (popup->count() == 0)
            popup->addItem("Streaming");
        else
            popup->setCurrentIndex((popup->currentIndex() + 1) % popup->count());
    } else if (event == "ValueChanged") {
        auto *slider = qobject_cast<QAbstractSlider *>(control);
        slider->setValue(slider->value() == slider->minimum() ? slider->minimum() + 1 : slider->minimum());
    } else if (event == "MouseWheel") {
        send(widget,
             QWheelEvent(inside, inside, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                         false));
    } else if (event == "MouseDown") {
        send(widget,
             QMouseEvent(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    } else if (event == "Paint") {
        widget->grab();
    } else if (event == "ConstructContextualMenu") {
        send(widget, QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(3, 3), widget->mapToGlobal(QPoint(3, 3))));
    } else if (event == "ContextualMenuAction") {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->actions().value(0)->trigger();
    } else if (event == "Edit") {
        auto *field = qobject_cast<QLineEdit *>(control);
        field->setText(field->text() + "1");
    } else if (event == "Open") {
        window.openStep();
    }
}

// The event Qt signals for a control of this kind, as `fire` makes it happen.
const char *changeEvent(rv::ReceiveControlKind kind)
{
    using Kind = rv::ReceiveControlKind;
    switch (kind) {
    case Kind::PopupMenu:
        return "Change";
    case Kind::Slider:
    case Kind::VerticalScrollBar:
    case Kind::HorizontalScrollBar:
        return "ValueChanged";
    case Kind::TextField:
        return "Edit";
    default:
        return "Action";
    }
}

// Every event a control's row binds, with the name of the handler it runs.
std::vector<std::pair<QString, const char *>> boundEvents(const rv::ReceiveControl &row)
{
    const std::pair<const char *, const char *> all[] = {
        {changeEvent(row.kind), row.changed.name},
        {"MouseWheel", row.wheeled.name},
        {"MouseDown", row.pressed.name},
        {"Paint", row.painted.name},
        {"ConstructContextualMenu", row.menuBuilt.name},
        {"ContextualMenuAction", row.menuChosen.name},
        {"Open", row.opened.name},
    };
    std::vector<std::pair<QString, const char *>> bound;
    for (const auto &[event, handler] : all)
        if (handler)
            bound.emplace_back(QString::fromLatin1(event), handler);
    return bound;
}

} // namespace

// The settings that the window's controls and frame mirror.
auto mirroredSettings(const rv::Settings &app)
{
    return std::make_tuple(app.receive.faxType, app.receive.invertFax, app.receive.indexOfCooperation,
                           app.receive.autoMode, app.receive.autoSave, app.receive.freeRun, app.receive.linesPerMinute,
                           app.satellite.rangeCorrection, app.saving.saveFormat, app.receive.slantFactor,
                           app.receive.zoomFactor, app.audio.outputVolume, app.audio.soundInputDevice,
                           app.windows.receiveWindowLeft, app.windows.receiveWindowTop, app.windows.receiveWindowWidth,
                           app.windows.receiveWindowHeight);
}

TEST_F(ReceiveWindowFormTest, BuildingTheFormRunsNoHandlerAndChangesNothingOutside)
{
    RecordingEngine engine;
    rv::Settings &app = services.settings;
    const rv::Settings defaults = app;
    app.receive.faxType = rv::kFaxTypeSatellite;
    app.receive.invertFax = true;
    app.receive.indexOfCooperation = 288;
    app.receive.autoMode = false;
    app.receive.autoSave = true;
    app.receive.freeRun = true;
    app.receive.linesPerMinute = 60;
    app.satellite.rangeCorrection = true;
    app.saving.saveFormat = 1;
    app.receive.slantFactor = 1.0002;
    app.receive.zoomFactor = 0.8;
    app.audio.soundInputDevice = "Streaming 01";
    app.windows.receiveWindowWidth = 1200;
    const auto before = mirroredSettings(app);
    ran.clear();

    auto second = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());

    EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();
    EXPECT_TRUE(engine.calls().isEmpty()) << engine.calls().join(", ").toStdString();
    EXPECT_EQ(mirroredSettings(app), before);
}

// Tests reach the controls by their names: every control has one of its own.
TEST_F(ReceiveWindowFormTest, EveryControlHasANameOfItsOwn)
{
    QStringList names;
    for (QObject *child : window->centralWidget()->children())
        if (child->isWidgetType())
            names << child->objectName();
    for (QTimer *timer : window->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        names << timer->objectName();
    EXPECT_FALSE(names.contains(QString())) << names.join(", ").toStdString();
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(", ").toStdString();
}

TEST_F(ReceiveWindowFormTest, ImageAreaFollowsTheWindowDownToTheMinimumSize)
{
    show();
    EXPECT_EQ(window->centralWidget()->size(), QSize(876, 710)) << "the window opens at its design size";
    const std::map<QString, QRect> designed = frames();
    const std::set<QString> following = {"faxImageCanvas", "verticalScrollBar", "horizontalScrollBar"};

    resizeContent(QSize(500, 300));
    EXPECT_EQ(window->centralWidget()->size(), QSize(876, 600)) << "the window is never smaller than 876 x 600";
    EXPECT_EQ(::control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 839, 365));
    EXPECT_EQ(::control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(854, 219, 20, 365));
    EXPECT_EQ(::control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 584, 838, 15));
    expectFramesKeptExcept(designed, following);

    resizeContent(QSize(1000, 900));
    EXPECT_EQ(::control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 963, 665));
    EXPECT_EQ(::control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(978, 219, 20, 665))
        << "2 pixels from the right edge";
    EXPECT_EQ(::control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 884, 962, 15))
        << "1 pixel from the bottom edge";
    expectFramesKeptExcept(designed, following);

    resizeContent(rv::ReceiveWindow::kDesignSize);
    expectFramesKeptExcept(designed, {});
}

// Each event that a control's row of the control table binds runs that
// row's handler. (Which handler belongs to which control is shown by what
// the controls do: EachButtonDoesWhatItsCaptionSays below, and
// FaxControlsTest for the slant, offset, box and popup controls.)
TEST_F(ReceiveWindowFormTest, EveryHandledEventRunsItsHandler)
{
    for (const rv::ReceiveControl &row : rv::receiveControls())
        for (const auto &[event, handler] : boundEvents(row)) {
            if (event == "ContextualMenuAction")
                fire(*window, control(row.name), "ConstructContextualMenu"); // the menu it is chosen from
            ran.clear();
            fire(*window, control(row.name), event);
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close(); // the spectrum's colour menu
            // A handler may move another control, whose own handler then runs.
            EXPECT_EQ(ran.value(0), QString::fromLatin1(handler)) << row.name << " " << event.toStdString();
        }
}

// A handler whose row went away would be dead code: every control handler
// the window declares (its private slots) is bound by a row, and every
// handler a row binds is declared among them.
TEST(ReceiveControlTable, EveryControlHandlerIsBoundByARow)
{
    std::set<std::string> bound;
    for (const rv::ReceiveControl &row : rv::receiveControls())
        for (const auto &[event, handler] : boundEvents(row))
            bound.insert(handler);
    std::set<std::string> declared;
    const QMetaObject &window = rv::ReceiveWindow::staticMetaObject;
    for (int i = window.methodOffset(); i < window.methodCount(); ++i)
        if (window.method(i).methodType() == QMetaMethod::Slot)
            declared.insert(window.method(i).name().toStdString());
    for (const std::string &handler : declared)
        EXPECT_TRUE(bound.count(handler))
            << "ReceiveWindow::" << handler << " is a control handler that no row of the control table binds";
    for (const std::string &handler : bound)
        EXPECT_TRUE(declared.count(handler)) << handler << " is bound by a row but not declared among the window's "
                                             << "control handlers (its private slots)";
}

// Each button does what its caption says: two buttons bound to each other's
// handlers fail here.
TEST_F(ReceiveWindowFormTest, EachButtonDoesWhatItsCaptionSays)
{
    RecordingEngine engine;
    window->openStep();
    double &zoom = services.settings.receive.zoomFactor;
    const auto click = [this](const char *button) { ::control<QPushButton>(*window, button)->click(); };
    struct Case {
        const char *button;
        std::function<void()> before;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"zoomInButton", [&] { zoom = 1.0; }, [&] { return zoom > 1.0; }},
        {"zoomOutButton", [&] { zoom = 1.0; }, [&] { return zoom < 1.0; }},
        {"zoomResetButton", [&] { zoom = 2.0; }, [&] { return zoom == 1.0; }},
        {"startButton", [] {}, [&] { return window->receptionStarted(); }},
        {"stopButton", [&] { click("startButton"); }, [&] { return !window->receptionStarted(); }},
        // The device listing the opening began may come in meanwhile.
        {"clearButton", [] {}, [&] { return engine.calls().count("ClearTheFaxScreen()") == 1; }},
    };
    for (const Case &c : cases) {
        c.before();
        engine.clearCalls();
        click(c.button);
        EXPECT_TRUE(c.done()) << c.button << ": " << engine.calls().join(", ").toStdString();
    }
}

TEST_F(ReceiveWindowFormTest, OpeningEmptiesTheDebugLabel)
{
    RecordingEngine engine;
    window->openStep();
    EXPECT_EQ(ran.value(0), "clearDebugInfo") << "the controls' open handlers run before the reception's steps";
    EXPECT_TRUE(::control<QLabel>(*window, "debugInfoLabel")->text().isEmpty());
}

TEST_F(ReceiveWindowFormTest, TheCloseRequestRunsAndTheWindowCloses)
{
    show();
    ran.clear();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ran, QStringList{"closeStep"});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReceiveWindowFormTest, ANewWindowStartsWithEmptyState)
{
    const rv::SoundDeviceList &devices = window->soundDevices();
    EXPECT_TRUE(devices.devices.empty() && devices.inputIDs.empty() && devices.outputIDs.empty());
    EXPECT_EQ(window->broadcastForLogging(), nullptr);
    EXPECT_FALSE(window->receptionStarted());
    EXPECT_EQ(window->owedRepaints(), 0);
    EXPECT_FALSE(window->controlsHidden());
}

// What a screen reader should say for a control of the table: its row's
// spoken name, or its caption where it has none; and its value, what the
// control shows (a popup's row, a slider's place) or nothing.
QString heardAs(const rv::ReceiveControl &row, QWidget *control)
{
    const QString name = row.spokenName ? QString::fromUtf8(row.spokenName) : row.values.text;
    QString value;
    if (auto *popup = qobject_cast<QComboBox *>(control))
        value = popup->currentText();
    else if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        value = QString::number(slider->value());
    return name + " | " + value;
}

// The Tab key goes through the controls as the eye reads the window, line
// by line from the top, each from the left (rv::readingOrder); a screen
// reader hears each by its row's name in words and, where it has one, its
// value (a popup's row, a slider's place), and no empty text.
TEST_F(ReceiveWindowFormTest, TabGoesThroughTheControlsInReadingOrderEachNamedInWords)
{
    RecordingEngine engine;
    window->openStep();
    auto *inputs = qobject_cast<QComboBox *>(widget("soundInputPopup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputs->currentText() == "None"; })) << "the device list comes";
    show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    std::vector<const rv::ReceiveControl *> stops;
    std::vector<QRect> frames;
    for (const rv::ReceiveControl &row : rv::receiveControls())
        if (QWidget *control = widget(row.name); control && (control->focusPolicy() & Qt::TabFocus)) {
            stops.push_back(&row);
            frames.push_back(control->geometry());
        }
    ASSERT_FALSE(stops.empty());
    const std::vector<std::size_t> order = rv::readingOrder(frames);
    QStringList expected;
    for (const std::size_t stop : order)
        expected << heardAs(*stops[stop], widget(stops[stop]->name));

    QWidget *first = widget(stops[order.front()]->name);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    QStringList heard;
    QWidget *focused = first;
    do {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(focused);
        heard << spoken->text(QAccessible::Name) + " | " + spoken->text(QAccessible::Value);
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    } while (focused && focused != first && heard.size() < 100);
    EXPECT_EQ(heard.join("\n").toStdString(), expected.join("\n").toStdString());

    // Nothing on the form is exposed without a text.
    for (QWidget *control : window->centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible())
            continue;
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(control);
        EXPECT_FALSE(spoken->text(QAccessible::Name).trimmed().isEmpty()) << control->objectName().toStdString();
    }
}
