/*
 * Tests rv::ControlEvents, which passes a widget's mouse, wheel, key, paint and context-menu
 * events, and state set in code, to member-function handlers named with rv::handler. Form's
 * handlers forward to std::function fields, so each test decides what a handler returns. The
 * fixture installs a handler observer that records each handler's name as it runs, restores the
 * previous observer afterwards, and collects diagnostic lines through LogCapture. Events go
 * through QApplication::sendEvent, which delivers them synchronously, so results are checked
 * straight after each send.
 */
#include "base/ControlEvents.h"
#include "base/Handler.h"

#include "LogCapture.h"

#include "base/Canvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <functional>
#include <stdexcept>

using rv::ControlEvents;
using rv::handler;

namespace {

// The handlers of a form, as a window keeps them: each does what the test
// sets it to do.
struct Form : QObject {
    bool labelPressed(int x, int y) { return pressed(x, y); }
    bool sliderWheeled(int x, int y, int deltaX, int deltaY) { return wheeled(x, y, deltaX, deltaY); }
    bool fieldKeyPressed(int key, Qt::KeyboardModifiers modifiers) { return keyPressed(key, modifiers); }
    void paintCanvas(QPainter &painter) { painter.fillRect(0, 0, 40, 30, Qt::red); }
    // Adds two items and returns true; the position arguments are ignored.
    bool buildCanvasMenu(QMenu &menu, int, int)
    {
        menu.addAction("Spectrum Color");
        menu.addAction("Background Color");
        return true;
    }
    // Records the chosen item's text, which the canvas test compares with the second item.
    bool canvasMenuChosen(QAction &item)
    {
        chosen = item.text();
        return true;
    }
    void boxToggled() { ++boxRuns; }
    void popupChosen() { ++popupRuns; }

    // These stay empty unless a test sets them, and calling an empty std::function throws
    // std::bad_function_call.
    std::function<bool(int x, int y)> pressed;
    std::function<bool(int x, int y, int deltaX, int deltaY)> wheeled;
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> keyPressed;
    QString chosen;
    int boxRuns = 0;
    int popupRuns = 0;
};

// Records the handlers that run and the diagnostic lines written meanwhile.
class ControlEventsTest : public ::testing::Test {
protected:
    ControlEventsTest()
    {
        // setHandlerObserver returns the observer it replaces, which the destructor puts back; the
        // lambda captures this, so it must be removed before the fixture is gone.
        previousObserver = rv::setHandlerObserver([this](const char *name) { ran << QString::fromLatin1(name); });
    }
    ~ControlEventsTest() override { rv::setHandlerObserver(previousObserver); }

    ControlEvents events;
    Form form;
    QStringList ran;
    LogCapture log;
    // Members are initialised in declaration order, so log already exists when this reference is
    // bound to its lines.
    QStringList &diagnostics = log.lines;
    rv::HandlerObserver previousObserver;
};

// Takes an rvalue, so a test can build the event inline; it lives until the call returns. The
// result is whether the event ended accepted.
bool send(QObject *receiver, QEvent &&event)
{
    QApplication::sendEvent(receiver, &event);
    return event.isAccepted();
}

QWheelEvent wheel(QPoint angleDelta)
{
    // The position and global position are both (5, 6) and there is no pixel delta; angleDelta is
    // in eighths of a degree, so 120 is one notch.
    return QWheelEvent(QPointF(5, 6), QPointF(5, 6), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

TEST_F(ControlEventsTest, AThrowingHandlerEndsInTheDiagnosticSink)
{
    QWidget label;
    // EXPECT_NO_THROW below checks that the binding catches the exception and writes it as one
    // diagnostic line naming the handler.
    form.pressed = [](int, int) -> bool { throw std::runtime_error("SetLPM not found"); };
    events.bindMouseDown(&label, {&form, handler<&Form::labelPressed>});

    EXPECT_NO_THROW(send(&label,
                         QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier)));
    EXPECT_EQ(ran, QStringList{"labelPressed"});
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_TRUE(diagnostics[0].contains("labelPressed")) << diagnostics[0].toStdString();
    EXPECT_TRUE(diagnostics[0].contains("SetLPM not found"));
}

TEST_F(ControlEventsTest, WheelStepsReachTheHandlerInsteadOfTheControl)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    QList<QPoint> steps;
    form.wheeled = [&](int x, int y, int deltaX, int deltaY) {
        EXPECT_EQ(QPoint(x, y), QPoint(5, 6));
        steps << QPoint(deltaX, deltaY);
        return false;
    };
    events.bindMouseWheel(&slider, {&form, handler<&Form::sliderWheeled>});

    send(&slider, wheel(QPoint(0, -120))); // one notch towards the user
    send(&slider, wheel(QPoint(0, 240)));

    // With 3 lines per notch, -120 reaches the handler as (0, 3) and 240 as (0, -6): a notch
    // becomes that many lines, with the sign reversed.
    const int lines = QApplication::wheelScrollLines();
    EXPECT_EQ(steps, (QList<QPoint>{QPoint(0, lines), QPoint(0, -2 * lines)}));
    EXPECT_EQ(slider.value(), 50) << "the slider's own wheel step is replaced by the handler";
}

TEST_F(ControlEventsTest, MouseDownReachesItsHandler)
{
    QWidget label;
    // The handler runs on both presses whatever it returns; only the number of runs is checked.
    bool consume = false;
    form.pressed = [&](int x, int y) {
        EXPECT_EQ(QPoint(x, y), QPoint(3, 4));
        return consume;
    };
    events.bindMouseDown(&label, {&form, handler<&Form::labelPressed>});

    auto press = [&] {
        return QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    };
    send(&label, press());
    consume = true;
    send(&label, press());

    EXPECT_EQ(ran, (QStringList{"labelPressed", "labelPressed"}));
}

TEST_F(ControlEventsTest, KeysReachTheHandlerWhichDecidesWhereTheyGo)
{
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    QLineEdit *next = new QLineEdit(&window);
    QStringList keys;
    form.keyPressed = [&](int key, Qt::KeyboardModifiers modifiers) {
        // Key and modifiers combine into one QKeySequence, which gives "Ctrl+Shift+A" for the
        // first press.
        keys << QKeySequence(key | modifiers).toString();
        // Declines only B, so B reaches the field as text while Ctrl+Shift+A is taken by the
        // handler.
        return key != Qt::Key_B;
    };
    events.bindKeyDown(field, {&form, handler<&Form::fieldKeyPressed>});
    // Shown and focused, so the field has a place in a live focus chain and focusWidget can show
    // where Tab moved.
    window.show();
    field->setFocus();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text) {
        send(field, QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    };

    press(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, "A");
    press(Qt::Key_B, Qt::NoModifier, "b");
    // Tab never reaches the handler, since only two keys are recorded, and it moves the focus to
    // the next field.
    press(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(keys, (QStringList{"Ctrl+Shift+A", "B"}));
    EXPECT_EQ(field->text(), "b") << "only the key the handler declined reached the field";
    EXPECT_EQ(ran, (QStringList{"fieldKeyPressed", "fieldKeyPressed"}));
    EXPECT_EQ(window.focusWidget(), next) << "Tab moves on";
}

TEST_F(ControlEventsTest, CanvasPaintsAndOffersItsMenuThroughTheHandlers)
{
    rv::Canvas canvas(nullptr);
    canvas.resize(40, 30);
    events.bindPaint(&canvas, {&form, handler<&Form::paintCanvas>});
    events.bindMenuBuild(&canvas, {&form, handler<&Form::buildCanvasMenu>});
    events.bindMenuChoice(&canvas, {&form, handler<&Form::canvasMenuChosen>});

    // grab renders through the paint handler; (20, 15) is the centre of the 40 x 30 area the
    // handler fills.
    EXPECT_EQ(canvas.grab().toImage().pixelColor(20, 15), QColor(Qt::red));

    canvas.show();
    // The canvas is shown first, so mapToGlobal gives a real screen position for the menu.
    send(&canvas, QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), canvas.mapToGlobal(QPoint(4, 4))));
    auto *menu = canvas.findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // Triggering the second item runs the choice handler with the item's text.
    menu->actions()[1]->trigger();
    EXPECT_EQ(form.chosen, "Background Color");
    EXPECT_EQ(ran, (QStringList{"paintCanvas", "buildCanvasMenu", "canvasMenuChosen"}));
    // Closed so the menu does not stay open after the test.
    menu->close();
}

TEST_F(ControlEventsTest, StateSetInCodeRunsTheHandlerOnceWhetherOrNotItChanges)
{
    QCheckBox box;
    QComboBox popup;
    popup.addItems({"60 LPM", "120 LPM"});
    // Bound as a window binds them: the control's own signal runs the handler.
    rv::bindHandler(&box, &QCheckBox::toggled, &form, handler<&Form::boxToggled>);
    rv::bindHandler(&popup, &QComboBox::currentIndexChanged, &form, handler<&Form::popupChosen>);

    // The first call changes the box, so its toggled signal fires as well; the second leaves it
    // unchanged, so no signal fires. Either way each call runs the handler once, giving 2.
    ControlEvents::setChecked(&box, true, {&form, handler<&Form::boxToggled>});
    ControlEvents::setChecked(&box, true, {&form, handler<&Form::boxToggled>});
    // The popup starts at row 0, the first added item, so the first call changes the row and the
    // second does not.
    ControlEvents::setRow(&popup, 1, {&form, handler<&Form::popupChosen>});
    ControlEvents::setRow(&popup, 1, {&form, handler<&Form::popupChosen>});
    EXPECT_EQ(form.boxRuns, 2);
    EXPECT_EQ(form.popupRuns, 2);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(popup.currentIndex(), 1);
    EXPECT_EQ(ran, QStringList({"boxToggled", "boxToggled", "popupChosen", "popupChosen"}));
}
