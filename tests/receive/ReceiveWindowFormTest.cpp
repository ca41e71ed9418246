#include "Controls.h"
#include "base/Guarded.h"
#include "receive/ReceiveWindow.h"

#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "reception/ReceiverLinkDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <map>
#include <set>
#include <tuple>

namespace {

// Every handled event: its control, the event and the handler it runs.
// (Help texts are the controls' tooltips, with no handler of their own.)
struct HandledEvent {
    const char *control;
    const char *event;
    const char *handler;
};
const HandledEvent kHandlers[] = {
    {"soundInputPopup", "Change", "soundInputChosen"},
    {"inputGainSlider", "ValueChanged", "inputGainMoved"},
    {"inputGainSlider", "MouseWheel", "inputGainWheeled"},
    {"statusTimer", "Action", "statusTick"},
    {"faxImageCanvas", "Paint", "paintFaxImage"},
    {"faxImageCanvas", "MouseWheel", "faxImageWheeled"},
    {"spectrumCanvas", "Paint", "paintSpectrum"},
    {"spectrumCanvas", "ConstructContextualMenu", "buildSpectrumMenu"},
    {"spectrumCanvas", "ContextualMenuAction", "spectrumMenuChosen"},
    {"slantLabel", "MouseDown", "copySlantText"},
    {"slantRightLittleButton", "Action", "slantRightALittle"},
    {"slantRightButton", "Action", "slantRight"},
    {"slantRightLotButton", "Action", "slantRightALot"},
    {"slantLeftLittleButton", "Action", "slantLeftALittle"},
    {"slantLeftButton", "Action", "slantLeft"},
    {"slantLeftLotButton", "Action", "slantLeftALot"},
    {"shiftRightLittleButton", "Action", "shiftRightALittle"},
    {"shiftRightButton", "Action", "shiftRight"},
    {"shiftRightLotButton", "Action", "shiftRightALot"},
    {"shiftLeftLittleButton", "Action", "shiftLeftALittle"},
    {"shiftLeftButton", "Action", "shiftLeft"},
    {"shiftLeftLotButton", "Action", "shiftLeftALot"},
    {"refreshTimer", "Action", "refreshTick"},
    {"verticalScrollBar", "ValueChanged", "scrolledVertically"},
    {"verticalScrollBar", "MouseWheel", "verticalScrollWheeled"},
    {"zoomOutButton", "Action", "zoomOutClicked"},
    {"zoomInButton", "Action", "zoomInClicked"},
    {"clearButton", "Action", "clearClicked"},
    {"modePopup", "Change", "modeChosen"},
    {"iocPopup", "Change", "iocChosen"},
    {"autoSaveBox", "Action", "autoSaveToggled"},
    {"autoModeBox", "Action", "autoModeToggled"},
    {"invertBox", "Action", "invertToggled"},
    {"saveFormatPopup", "Change", "saveFormatChosen"},
    {"saveButton", "Action", "saveClicked"},
    {"freeRunBox", "Action", "freeRunToggled"},
    {"startButton", "Action", "startClicked"},
    {"stopButton", "Action", "stopClicked"},
    {"horizontalScrollBar", "ValueChanged", "scrolledHorizontally"},
    {"slantResetButton", "Action", "resetSlant"},
    {"offsetResetButton", "Action", "resetOffset"},
    {"lpmPopup", "Change", "lpmChosen"},
    {"rotationPopup", "Change", "rotationChosen"},
    {"scheduleButton", "Action", "openSchedule"},
    {"rangeCorrectionBox", "Action", "rangeCorrectionToggled"},
    {"zoomResetButton", "Action", "zoomResetClicked"},
    {"clearFrequencyButton", "Action", "clearFrequency"},
    {"debugInfoLabel", "Open", "clearDebugInfo"},
};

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
    } else if (event == "Open") {
        window.openStep();
    }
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

TEST_F(ReceiveWindowFormTest, EveryHandledEventRunsItsHandler)
{
    ASSERT_EQ(std::size(kHandlers), 48u);
    for (const HandledEvent &handled : kHandlers) {
        const QString event = QString::fromLatin1(handled.event);
        if (event == "ContextualMenuAction")
            fire(*window, control(handled.control), "ConstructContextualMenu"); // the menu it is chosen from
        ran.clear();
        fire(*window, control(handled.control), event);
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close(); // the spectrum's colour menu
        // A handler may move another control, whose own handler then runs.
        EXPECT_EQ(ran.value(0), QString::fromLatin1(handled.handler)) << handled.control << " " << handled.event;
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
