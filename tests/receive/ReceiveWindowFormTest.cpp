#include "Controls.h"
#include "base/Guarded.h"
#include "receive/ReceiveWindow.h"

#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "receive/ReceiveHelpTexts.h"
#include "reception/ReceiverLinkDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// The form as designed: every control in creation order, with its class,
// its frame in the content area and its tab index (timers have neither).
struct DesignedControl {
    const char *name;
    const char *className;
    QRect frame;
    int tabIndex;
};

const DesignedControl kDesign[] = {
    {"soundInputPopup", "QComboBox", {114, 20, 248, 20}, 2},
    {"inputGainSlider", "QSlider", {560, 20, 90, 23}, 6},
    {"inputLevelBar", "QProgressBar", {430, 20, 70, 20}, 7},
    {"statusTimer", "QTimer", {}, 0},
    {"faxImageCanvas", "rv::Canvas", {20, 219, 839, 475}, 8},
    {"spectrumCaption", "QLabel", {20, 52, 100, 20}, 9},
    {"maxFrequencyLabel", "QLabel", {180, 52, 81, 20}, 10},
    {"spectrumCanvas", "rv::Canvas", {20, 84, 246, 89}, 11},
    {"slantLabel", "QLabel", {532, 55, 100, 20}, 12},
    {"slantRightLittleButton", "QPushButton", {642, 55, 50, 20}, 13},
    {"slantRightButton", "QPushButton", {704, 55, 50, 20}, 14},
    {"slantRightLotButton", "QPushButton", {766, 55, 50, 20}, 15},
    {"slantLeftLittleButton", "QPushButton", {470, 56, 50, 20}, 16},
    {"slantLeftButton", "QPushButton", {411, 56, 50, 20}, 17},
    {"slantLeftLotButton", "QPushButton", {349, 55, 50, 20}, 18},
    {"offsetLabel", "QLabel", {532, 87, 100, 20}, 19},
    {"shiftRightLittleButton", "QPushButton", {642, 87, 50, 20}, 20},
    {"shiftRightButton", "QPushButton", {704, 87, 50, 20}, 21},
    {"shiftRightLotButton", "QPushButton", {766, 87, 50, 20}, 22},
    {"shiftLeftLittleButton", "QPushButton", {470, 87, 50, 20}, 23},
    {"shiftLeftButton", "QPushButton", {411, 87, 50, 20}, 24},
    {"shiftLeftLotButton", "QPushButton", {349, 87, 50, 20}, 25},
    {"refreshTimer", "QTimer", {}, 0},
    {"verticalScrollBar", "QScrollBar", {854, 219, 20, 475}, 27},
    {"zoomOutButton", "QPushButton", {377, 188, 80, 20}, 28},
    {"zoomInButton", "QPushButton", {285, 188, 80, 20}, 29},
    {"clearButton", "QPushButton", {470, 188, 80, 20}, 30},
    {"modePopup", "QComboBox", {730, 20, 65, 20}, 33},
    {"iocPopup", "QComboBox", {660, 20, 65, 20}, 34},
    {"autoSaveBox", "QCheckBox", {520, 120, 89, 20}, 36},
    {"autoModeBox", "QCheckBox", {455, 120, 57, 20}, 37},
    {"invertBox", "QCheckBox", {285, 120, 65, 20}, 38},
    {"saveFormatPopup", "QComboBox", {626, 120, 65, 20}, 39},
    {"saveButton", "QPushButton", {704, 120, 50, 20}, 40},
    {"freeRunBox", "QCheckBox", {362, 120, 80, 20}, 42},
    {"inputDeviceCaption", "QLabel", {20, 20, 88, 20}, 43},
    {"volumeCaption", "QLabel", {371, 20, 55, 20}, 44},
    {"gainCaption", "QLabel", {520, 20, 36, 21}, 45},
    {"slantCaption", "QLabel", {285, 55, 52, 20}, 46},
    {"offsetCaption", "QLabel", {285, 87, 52, 20}, 47},
    {"startButton", "QPushButton", {562, 188, 80, 20}, 50},
    {"stopButton", "QPushButton", {659, 188, 80, 20}, 51},
    {"horizontalScrollBar", "QScrollBar", {20, 694, 838, 15}, 52},
    {"slantResetButton", "QPushButton", {828, 55, 30, 20}, 53},
    {"offsetResetButton", "QPushButton", {828, 87, 30, 20}, 54},
    {"lpmPopup", "QComboBox", {751, 188, 105, 20}, 55},
    {"rotationPopup", "QComboBox", {766, 120, 80, 20}, 56},
    {"scheduleButton", "QPushButton", {800, 20, 55, 20}, 57},
    {"rangeCorrectionBox", "QCheckBox", {285, 152, 133, 20}, 58},
    {"zoomResetButton", "QPushButton", {173, 188, 100, 20}, 59},
    {"frequencyField", "QLineEdit", {621, 151, 80, 22}, 60},
    {"kHzCaption", "QLabel", {710, 152, 32, 20}, 61},
    {"frequencyCaption", "QLabel", {535, 152, 77, 20}, 62},
    {"clearFrequencyButton", "QPushButton", {750, 151, 55, 20}, 63},
    {"debugInfoLabel", "QLabel", {678, 0, 188, 20}, 64},
};

// Captions of buttons and check boxes, texts of labels.
const std::pair<const char *, const char *> kCaptions[] = {
    {"spectrumCaption", "Spectrum:"},
    {"maxFrequencyLabel", "-"},
    {"slantLabel", "Untitled"},
    {"slantRightLittleButton", ">"},
    {"slantRightButton", ">>"},
    {"slantRightLotButton", ">>>"},
    {"slantLeftLittleButton", "<"},
    {"slantLeftButton", "<<"},
    {"slantLeftLotButton", "<<<"},
    {"offsetLabel", "Untitled"},
    {"shiftRightLittleButton", ">"},
    {"shiftRightButton", ">>"},
    {"shiftRightLotButton", ">>>"},
    {"shiftLeftLittleButton", "<"},
    {"shiftLeftButton", "<<"},
    {"shiftLeftLotButton", "<<<"},
    {"zoomOutButton", "Zoom Out"},
    {"zoomInButton", "Zoom In"},
    {"clearButton", "Clear"},
    {"autoSaveBox", "Auto Save"},
    {"autoModeBox", "Auto"},
    {"invertBox", "Invert"},
    {"saveButton", "Save"},
    {"freeRunBox", "Free Run"},
    {"inputDeviceCaption", "Input Device:"},
    {"volumeCaption", "Volume:"},
    {"gainCaption", "Gain:"},
    {"slantCaption", "Slant:"},
    {"offsetCaption", "Offset:"},
    {"startButton", "Start"},
    {"stopButton", "Stop"},
    {"slantResetButton", "R"},
    {"offsetResetButton", "R"},
    {"scheduleButton", "Sked"},
    {"rangeCorrectionBox", "Range Correction"},
    {"zoomResetButton", "Zoom Reset"},
    {"frequencyField", ""},
    {"kHzCaption", "kHz"},
    {"frequencyCaption", "Frequency:"},
    {"clearFrequencyButton", "Void"},
    {"debugInfoLabel", "Untitled"},
};

const std::pair<const char *, QStringList> kPopupRows[] = {
    {"soundInputPopup", {}},
    {"modePopup", {"Gray ", "B&W", "Sat"}},
    {"iocPopup", {"288", "576"}},
    {"saveFormatPopup", {"JPG", "PNG"}},
    {"lpmPopup", {"60 LPM", "120 LPM"}},
    {"rotationPopup", {"0°", "90°", "180°", "270°"}},
};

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

    void expectDesignFramesExcept(const std::set<QString> &resized) const
    {
        for (const DesignedControl &design : kDesign) {
            if (QWidget *w = widget(design.name); w && !resized.count(design.name)) {
                EXPECT_EQ(w->geometry(), design.frame) << design.name;
            }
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
    } else if (event == "Open") {
        window.Event_Open();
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

TEST_F(ReceiveWindowFormTest, FiftyFiveControlsInCreationOrderWithTheirKinds)
{
    QStringList widgetsInOrder, timersInOrder, designedWidgets, designedTimers;
    for (QObject *child : window->centralWidget()->children())
        if (child->isWidgetType())
            widgetsInOrder << child->objectName();
    for (QTimer *timer : window->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        timersInOrder << timer->objectName();
    for (const DesignedControl &design : kDesign) {
        (QLatin1String(design.className) == "QTimer" ? designedTimers : designedWidgets) << design.name;
        QObject *object = control(design.name);
        ASSERT_NE(object, nullptr) << design.name;
        EXPECT_STREQ(object->metaObject()->className(), design.className) << design.name;
    }

    EXPECT_EQ(std::size(kDesign), 55u);
    EXPECT_EQ(widgetsInOrder, designedWidgets);
    EXPECT_EQ(timersInOrder, designedTimers);
}

TEST_F(ReceiveWindowFormTest, ControlsCarryTheirDesignValues)
{
    for (const auto &[name, caption] : kCaptions)
        EXPECT_EQ(control(name)->property("text").toString(), QString::fromUtf8(caption)) << name;
    for (const auto &[name, rows] : kPopupRows) {
        auto *popup = qobject_cast<QComboBox *>(control(name));
        QStringList shown;
        for (int row = 0; row < popup->count(); ++row)
            shown << popup->itemText(row);
        EXPECT_EQ(shown, rows) << name;
        EXPECT_EQ(popup->currentIndex(), rows.isEmpty() ? -1 : 0) << name;
    }
    for (QCheckBox *box : window->centralWidget()->findChildren<QCheckBox *>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    for (QWidget *control : window->centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(control->isEnabled() && !control->isHidden()) << control->objectName().toStdString();
        EXPECT_EQ(control->toolTip(), rv::ReceiveHelpTexts::forControl(qPrintable(control->objectName())))
            << control->objectName().toStdString();
    }
    for (QPushButton *button : window->centralWidget()->findChildren<QPushButton *>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->objectName().toStdString();

    struct SliderValues {
        QAbstractSlider *slider;
        int minimum, maximum, value, pageStep;
    };
    for (const SliderValues &expected :
         {SliderValues{::control<QSlider>(*window, "inputGainSlider"), 0, 100, 100, 20},
          SliderValues{::control<QScrollBar>(*window, "verticalScrollBar"), 0, 4000, 0, 100},
          SliderValues{::control<QScrollBar>(*window, "horizontalScrollBar"), 0, 1838, 0, 100}}) {
        const QAbstractSlider *slider = expected.slider;
        EXPECT_EQ(slider->minimum(), expected.minimum) << slider->objectName().toStdString();
        EXPECT_EQ(slider->maximum(), expected.maximum);
        EXPECT_EQ(slider->value(), expected.value);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), expected.pageStep);
        EXPECT_TRUE(slider->hasTracking()) << "value changes are reported while the thumb is dragged";
    }
    EXPECT_EQ(::control<QSlider>(*window, "inputGainSlider")->orientation(), Qt::Horizontal);
    EXPECT_EQ(::control<QScrollBar>(*window, "verticalScrollBar")->orientation(), Qt::Vertical);
    EXPECT_EQ(::control<QScrollBar>(*window, "horizontalScrollBar")->orientation(), Qt::Horizontal);
    EXPECT_EQ(::control<QProgressBar>(*window, "inputLevelBar")->maximum(), 32767);
    EXPECT_EQ(::control<QProgressBar>(*window, "inputLevelBar")->value(), 50);

    EXPECT_TRUE(::control<QLabel>(*window, "maxFrequencyLabel")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(::control<QLabel>(*window, "slantLabel")->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(::control<QLabel>(*window, "offsetLabel")->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(::control<QLabel>(*window, "spectrumCaption")->alignment() & Qt::AlignLeft);

    EXPECT_EQ(::control<QTimer>(*window, "statusTimer")->interval(), 250);
    EXPECT_EQ(::control<QTimer>(*window, "refreshTimer")->interval(), 1000);
    for (QTimer *timer : {::control<QTimer>(*window, "statusTimer"), ::control<QTimer>(*window, "refreshTimer")}) {
        EXPECT_TRUE(timer->isActive()) << "timers run from their creation";
        EXPECT_FALSE(timer->isSingleShot());
    }
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu");
}

TEST_F(ReceiveWindowFormTest, TabStopsFollowAscendingTabIndex)
{
    std::vector<std::pair<int, QString>> expected;
    for (const DesignedControl &design : kDesign)
        if (QWidget *w = widget(design.name); w && (w->focusPolicy() & Qt::TabFocus))
            expected.emplace_back(design.tabIndex, design.name);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 38u) << "popups, slider, buttons, check boxes, scroll bars and the text field";

    QWidget *current = widget(qPrintable(expected.front().second));
    for (std::size_t i = 1; i < expected.size(); ++i) {
        do
            current = current->nextInFocusChain();
        while (!(current->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(current->objectName(), expected[i].second) << "after " << expected[i - 1].second.toStdString();
    }
    for (const char *unfocused : {"faxImageCanvas", "spectrumCanvas", "inputLevelBar", "slantLabel"})
        EXPECT_EQ(widget(unfocused)->focusPolicy(), Qt::NoFocus) << unfocused;
}

TEST_F(ReceiveWindowFormTest, OpensAtTheDesignGeometryOf876By710)
{
    show();
    EXPECT_EQ(window->centralWidget()->size(), QSize(876, 710));
    expectDesignFramesExcept({});
}

TEST_F(ReceiveWindowFormTest, ImageAreaFollowsTheWindowDownToTheMinimumSize)
{
    show();
    resizeContent(QSize(500, 300));
    EXPECT_EQ(window->centralWidget()->size(), QSize(876, 600)) << "the window is never smaller than 876 x 600";
    EXPECT_EQ(::control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 839, 365));
    EXPECT_EQ(::control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(854, 219, 20, 365));
    EXPECT_EQ(::control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 584, 838, 15));
    expectDesignFramesExcept({"faxImageCanvas", "verticalScrollBar", "horizontalScrollBar"});

    resizeContent(QSize(1000, 900));
    EXPECT_EQ(::control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 963, 665));
    EXPECT_EQ(::control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(978, 219, 20, 665))
        << "2 pixels from the right edge";
    EXPECT_EQ(::control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 884, 962, 15))
        << "1 pixel from the bottom edge";
    expectDesignFramesExcept({"faxImageCanvas", "verticalScrollBar", "horizontalScrollBar"});

    resizeContent(rv::ReceiveWindow::kDesignSize);
    expectDesignFramesExcept({});
}

TEST_F(ReceiveWindowFormTest, EveryHandledEventRunsItsHandler)
{
    ASSERT_EQ(std::size(kHandlers), 48u);
    for (const HandledEvent &handled : kHandlers) {
        const QString event = QString::fromLatin1(handled.event);
        if (event == "ContextualMenuAction")
            continue; // reached only through the menu that the right click opens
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
    window->Event_Open();
    EXPECT_EQ(ran.value(0), "clearDebugInfo") << "the controls' open handlers run before the reception's steps";
    EXPECT_TRUE(::control<QLabel>(*window, "debugInfoLabel")->text().isEmpty());
}

TEST_F(ReceiveWindowFormTest, TheCloseRequestRunsAndTheWindowCloses)
{
    show();
    ran.clear();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ran, QStringList{"Event_CancelClose"});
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
