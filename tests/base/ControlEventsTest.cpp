#include "base/ControlEvents.h"
#include "base/Guarded.h"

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

#include <stdexcept>

using rv::ControlEvents;

namespace {

// Records the handlers that run and the diagnostic lines written meanwhile.
class ControlEventsTest : public ::testing::Test {
protected:
    ControlEventsTest()
    {
        previousObserver = rv::setHandlerObserver([this](const char *name) { ran << QString::fromLatin1(name); });
    }
    ~ControlEventsTest() override { rv::setHandlerObserver(previousObserver); }

    ControlEvents events;
    QStringList ran;
    LogCapture log;
    QStringList &diagnostics = log.lines;
    rv::HandlerObserver previousObserver;
};

bool send(QObject *receiver, QEvent &&event)
{
    QApplication::sendEvent(receiver, &event);
    return event.isAccepted();
}

QWheelEvent wheel(QPoint angleDelta)
{
    return QWheelEvent(QPointF(5, 6), QPointF(5, 6), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

TEST_F(ControlEventsTest, AThrowingHandlerEndsInTheDiagnosticSink)
{
    QWidget label;
    events.bindMouseDown(&label, "Label_MouseDown",
                         [](int, int) -> bool { throw std::runtime_error("SetLPM not found"); });

    EXPECT_NO_THROW(send(&label,
                         QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier)));
    EXPECT_EQ(ran, QStringList{"Label_MouseDown"});
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_TRUE(diagnostics[0].contains("Label_MouseDown")) << diagnostics[0].toStdString();
    EXPECT_TRUE(diagnostics[0].contains("SetLPM not found"));
}

TEST_F(ControlEventsTest, WheelStepsReachTheHandlerInsteadOfTheControl)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    QList<QPoint> steps;
    events.bindMouseWheel(&slider, "sliderWheeled", [&](int x, int y, int deltaX, int deltaY) {
        EXPECT_EQ(QPoint(x, y), QPoint(5, 6));
        steps << QPoint(deltaX, deltaY);
        return false;
    });

    send(&slider, wheel(QPoint(0, -120))); // one notch towards the user
    send(&slider, wheel(QPoint(0, 240)));

    const int lines = QApplication::wheelScrollLines();
    EXPECT_EQ(steps, (QList<QPoint>{QPoint(0, lines), QPoint(0, -2 * lines)}));
    EXPECT_EQ(slider.value(), 50) << "the slider's own wheel step is replaced by the handler";
}

TEST_F(ControlEventsTest, MouseDownReachesItsHandler)
{
    QWidget label;
    bool consume = false;
    events.bindMouseDown(&label, "Label_MouseDown", [&](int x, int y) {
        EXPECT_EQ(QPoint(x, y), QPoint(3, 4));
        return consume;
    });

    auto press = [&] {
        return QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    };
    send(&label, press());
    consume = true;
    send(&label, press());

    EXPECT_EQ(ran, (QStringList{"Label_MouseDown", "Label_MouseDown"}));
}

TEST_F(ControlEventsTest, KeysReachTheHandlerWhichDecidesWhereTheyGo)
{
    QWidget form;
    QLineEdit *field = new QLineEdit(&form);
    QLineEdit *next = new QLineEdit(&form);
    QStringList keys;
    events.bindKeyDown(field, "fieldKeyPressed", [&](int key, Qt::KeyboardModifiers modifiers) {
        keys << QKeySequence(key | modifiers).toString();
        return key != Qt::Key_B;
    });
    form.show();
    field->setFocus();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text) {
        send(field, QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    };

    press(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, "A");
    press(Qt::Key_B, Qt::NoModifier, "b");
    press(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(keys, (QStringList{"Ctrl+Shift+A", "B"}));
    EXPECT_EQ(field->text(), "b") << "only the key the handler declined reached the field";
    EXPECT_EQ(ran, (QStringList{"fieldKeyPressed", "fieldKeyPressed"}));
    EXPECT_EQ(form.focusWidget(), next) << "Tab moves on";
}

TEST_F(ControlEventsTest, CanvasPaintsAndOffersItsMenuThroughTheHandlers)
{
    rv::Canvas canvas(nullptr);
    canvas.resize(40, 30);
    events.bindPaint(&canvas, "paintCanvas", [](QPainter &painter) { painter.fillRect(0, 0, 40, 30, Qt::red); });
    QString chosen;
    events.bindMenuBuild(&canvas, "buildCanvasMenu", [](QMenu &menu, int, int) {
        menu.addAction("Spectrum Color");
        menu.addAction("Background Color");
        return true;
    });
    events.bindMenuChoice(&canvas, "canvasMenuChosen", [&](QAction &item) {
        chosen = item.text();
        return true;
    });

    EXPECT_EQ(canvas.grab().toImage().pixelColor(20, 15), QColor(Qt::red));

    canvas.show();
    send(&canvas, QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), canvas.mapToGlobal(QPoint(4, 4))));
    auto *menu = canvas.findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    EXPECT_EQ(chosen, "Background Color");
    EXPECT_EQ(ran, (QStringList{"paintCanvas", "buildCanvasMenu", "canvasMenuChosen"}));
    menu->close();
}

TEST_F(ControlEventsTest, StateSetInCodeRunsTheHandlerOnceWhetherOrNotItChanges)
{
    QCheckBox box;
    QComboBox popup;
    popup.addItems({"60 LPM", "120 LPM"});
    int boxRuns = 0;
    int popupRuns = 0;
    // Bound as a window binds them: the control's own signal runs the handler.
    QObject::connect(&box, &QCheckBox::toggled, [&] { rv::runHandler("boxToggled", [&] { ++boxRuns; }); });
    QObject::connect(&popup, &QComboBox::currentIndexChanged,
                     [&] { rv::runHandler("popupChosen", [&] { ++popupRuns; }); });
    const auto countBox = [&] { ++boxRuns; };
    const auto countPopup = [&] { ++popupRuns; };

    ControlEvents::setChecked(&box, true, "boxToggled", countBox);
    ControlEvents::setChecked(&box, true, "boxToggled", countBox);
    ControlEvents::setRow(&popup, 1, "popupChosen", countPopup);
    ControlEvents::setRow(&popup, 1, "popupChosen", countPopup);
    EXPECT_EQ(boxRuns, 2);
    EXPECT_EQ(popupRuns, 2);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(popup.currentIndex(), 1);
    EXPECT_EQ(ran, QStringList({"boxToggled", "boxToggled", "popupChosen", "popupChosen"}));
}
