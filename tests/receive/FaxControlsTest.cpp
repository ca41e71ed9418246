// The receive window's adjustment and switch controls and their menu
// commands, against the recording engine.
#include "Controls.h"
#include "FrontReceiveWindow.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "WindowCommands.h"

#include "base/ControlEvents.h"
#include "base/Guarded.h"
#include "logbook/LogbookRecord.h"
#include "receive/ReceiveWindow.h"
#include "reception/FaxSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Controls of the form, by name.
using Button = const char *;
using Box = const char *;
using Popup = const char *;

// Records every handler that runs while it lives.
struct HandlerLog {
    // Declared before `previous`, so `ran` exists when the observer that appends to it is
    // installed.
    QStringList ran;
    // Installing happens in this initializer and returns the observer that was in place, which the
    // destructor puts back, so logs can nest.
    rv::HandlerObserver previous =
        rv::setHandlerObserver([this](const char *name) { ran << QString::fromLatin1(name); });
    ~HandlerLog() { rv::setHandlerObserver(previous); }
};

// The receive window in front, its controls and menu commands.
class FaxControlsTest : public FrontReceiveWindowTest {
protected:
    // The window's menu commands, chosen as the user chooses them.
    WindowCommands menu() const { return WindowCommands(window.get()); }
    // Builds a fresh WindowCommands on the window for each choice; tests expect true whenever the
    // item is meant to run.
    bool choose(const char *item) const { return menu().choose(QString::fromLatin1(item)); }
    // Lets the refresh make every whole-picture repaint it owes.
    void repaintAllOwed()
    {
        // Runs the refresh timer until nothing is owed, so a case starts from zero and
        // owedRepaints counts only the repaints its own step asked for.
        while (window->owedRepaints() > 0)
            runOut(*window, "refreshTimer");
    }
};

struct SlantCase {
    // Printed in failure messages; when `button` is null it is the menu item to choose.
    const char *control; // a button, or else a menu item
    Button button;
    double change; // added to the factor of 1.0
    bool reset;    // the button sets 1.0 instead
};

} // namespace

TEST_F(FaxControlsTest, SlantStepsFromButtonsRepaintTheWholeImageAndFromTheMenuDoNot)
{
    const SlantCase cases[] = {
        {"slantLeftLittleButton <", "slantLeftLittleButton", 0.000001, false},
        {"slantLeftButton <<", "slantLeftButton", 0.00005, false},
        {"slantLeftLotButton <<<", "slantLeftLotButton", 0.001, false},
        {"slantRightLittleButton >", "slantRightLittleButton", -0.000001, false},
        {"slantRightButton >>", "slantRightButton", -0.00005, false},
        {"slantRightLotButton >>>", "slantRightLotButton", -0.001, false},
        {"slantResetButton R", "slantResetButton", 0.0, true},
        {"ControlSlantLeft", nullptr, 0.000002, false},
        {"ControlSlantLeftMore", nullptr, 0.00005, false},
        {"ControlSlantLeftMost", nullptr, 0.001, false},
        {"ControlSlantRight", nullptr, -0.000002, false},
        {"ControlSlantRightMore", nullptr, -0.00005, false},
        {"ControlSlantRightMost", nullptr, -0.001, false},
    };
    for (const SlantCase &c : cases) {
        // The reset case starts away from 1.0 so that its effect can be seen.
        const double start = c.reset ? 1.25 : 1.0;
        services.settings.receive.slantFactor = start;
        // Clears any repaint and engine call left by the setting change, so the checks see this
        // step alone.
        repaintAllOwed();
        engine.clearCalls();
        if (c.button)
            control<QPushButton>(*window, c.button)->click();
        else
            EXPECT_TRUE(choose(c.control)) << c.control;

        // For example the << button gives 1.0 + 0.00005 = 1.00005; the reset gives 1.0 whatever
        // the start.
        const double expected = c.reset ? 1.0 : start + c.change;
        EXPECT_EQ(services.settings.receive.slantFactor, expected) << c.control;
        // The engine gets the factor multiplied by kEngineSlantScale, printed with %.9g; the
        // leading fields stay 0 for a default record.
        EXPECT_EQ(settingsSent(),
                  QStringList{QString::asprintf("SetFaxSettings(0, 0, 0, 0, 0, %.9g)",
                                                expected * rv::FaxSettings::kEngineSlantScale)})
            << c.control;
        EXPECT_EQ(control<QLabel>(*window, "slantLabel")->text(), rv::FaxSettings::slantLabelText(expected))
            << c.control;
        // Only a button owes a whole-picture repaint; the menu step changes the factor with none.
        EXPECT_EQ(window->owedRepaints(), c.button ? 1 : 0) << c.control << ": a button asks for one repaint";
    }
}

TEST_F(FaxControlsTest, TwoSmallestButtonStepsMakeOneSmallestMenuStep)
{
    // Two clicks of the smallest button starting from the default factor of 1.0.
    control<QPushButton>(*window, "slantLeftLittleButton")->click();
    control<QPushButton>(*window, "slantLeftLittleButton")->click();
    const double byButtons = services.settings.receive.slantFactor;
    services.settings.receive.slantFactor = 1.0;
    ASSERT_TRUE(choose("ControlSlantLeft"));
    // Compared with a tolerance, since two additions of 0.000001 need not round to the same double
    // as one addition of 0.000002.
    EXPECT_DOUBLE_EQ(byButtons, services.settings.receive.slantFactor);
    // Shows that the two clicks went further than one button step.
    EXPECT_NE(byButtons, 1.0 + 0.000001);
}

struct OffsetCase {
    const char *control;
    Button button;
    int64_t expected; // from an offset of 5
};

TEST_F(FaxControlsTest, OffsetStepsFromButtonsRepaintTheWholeImageAndFromTheMenuDoNot)
{
    const OffsetCase cases[] = {
        {"shiftLeftLittleButton <", "shiftLeftLittleButton", 6},
        {"shiftLeftButton <<", "shiftLeftButton", 15},
        {"shiftLeftLotButton <<<", "shiftLeftLotButton", 105},
        {"shiftRightLittleButton >", "shiftRightLittleButton", 4},
        {"shiftRightButton >>", "shiftRightButton", -5},
        {"shiftRightLotButton >>>", "shiftRightLotButton", -95},
        {"offsetResetButton R", "offsetResetButton", 0},
        {"ControlShiftLeft", nullptr, 6},
        {"ControlShiftLeftMore", nullptr, 15},
        {"ControlShiftLeftMost", nullptr, 105},
        {"ControlShiftRight", nullptr, 4},
        {"ControlShiftRightMore", nullptr, -5},
        {"ControlShiftRightMost", nullptr, -95},
    };
    for (const OffsetCase &c : cases) {
        // Reset, then five smallest left steps of one each, give the offset of 5 that each case
        // starts from.
        control<QPushButton>(*window, "offsetResetButton")->click();
        for (int step = 0; step < 5; ++step)
            control<QPushButton>(*window, "shiftLeftLittleButton")->click();
        repaintAllOwed();
        engine.clearCalls();
        if (c.button)
            control<QPushButton>(*window, c.button)->click();
        else
            EXPECT_TRUE(choose(c.control)) << c.control;

        // From 5, << adds 10 to give 15, <<< adds 100 to give 105, and the right buttons take off
        // 1, 10 or 100. The menu items move by the same amounts as the buttons.
        EXPECT_EQ(settingsSent(), QStringList{QString("SetFaxSettings(%1, 0, 0, 0, 0, 1.01519)").arg(c.expected)})
            << c.control;
        // The label shows the offset with its sign turned, so 15 reads "-15".
        EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), QString::number(-c.expected)) << c.control;
        EXPECT_EQ(window->owedRepaints(), c.button ? 1 : 0) << c.control;
    }

    // An offset of more than a line (1837.49 raw samples at slant 1) shows
    // where within the line it comes to; the engine gets it whole.
    control<QPushButton>(*window, "offsetResetButton")->click();
    // Nineteen steps of 100 give 1900. Taking off one line of 1837.49 leaves 62.51, which the
    // label shows as -63.
    for (int step = 0; step < 19; ++step)
        control<QPushButton>(*window, "shiftLeftLotButton")->click();
    EXPECT_EQ(settingsSent().last(), "SetFaxSettings(1900, 0, 0, 0, 0, 1.01519)");
    EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), "-63");
}

struct PopupCase {
    const char *name;
    Popup popup;
    int row;
    // Returns a reference to the popup's setting, so the test can both plant a marker value and
    // read back what the handler stored.
    int64_t &(*setting)(rv::Settings &);
    int64_t stored;
    QStringList sent;
};

TEST_F(FaxControlsTest, EachPopupStoresItsRowAndResendsOnlyWhereItMatters)
{
    const PopupCase cases[] = {
        {"mode B&W",
         "modePopup",
         1,
         [](rv::Settings &s) -> int64_t & { return s.receive.faxType; },
         1,
         {"SetFaxSettings(0, 1, 0, 1, 0, 1.01519)"}},
        // Satellite mode never starts or stops by tones: auto goes as off.
        {"mode Sat",
         "modePopup",
         2,
         [](rv::Settings &s) -> int64_t & { return s.receive.faxType; },
         2,
         {"SetFaxSettings(0, 2, 0, 0, 0, 1.01519)"}},
        {"mode Gray",
         "modePopup",
         0,
         [](rv::Settings &s) -> int64_t & { return s.receive.faxType; },
         0,
         {"SetFaxSettings(0, 0, 0, 1, 0, 1.01519)"}},
        {"IOC 288", "iocPopup", 0, [](rv::Settings &s) -> int64_t & { return s.receive.indexOfCooperation; }, 288, {}},
        {"IOC 576", "iocPopup", 1, [](rv::Settings &s) -> int64_t & { return s.receive.indexOfCooperation; }, 576, {}},
        {"60 LPM",
         "lpmPopup",
         0,
         [](rv::Settings &s) -> int64_t & { return s.receive.linesPerMinute; },
         60,
         {"SetLPM(60)"}},
        {"120 LPM",
         "lpmPopup",
         1,
         [](rv::Settings &s) -> int64_t & { return s.receive.linesPerMinute; },
         120,
         {"SetLPM(120)"}},
        {"PNG", "saveFormatPopup", 1, [](rv::Settings &s) -> int64_t & { return s.saving.saveFormat; }, 1, {}},
        {"JPG", "saveFormatPopup", 0, [](rv::Settings &s) -> int64_t & { return s.saving.saveFormat; }, 0, {}},
    };
    // With auto on, the mode rows show the auto switch reaching the engine in every mode but
    // satellite.
    services.settings.receive.autoMode = true;
    for (const PopupCase &c : cases) {
        QComboBox *popup = control<QComboBox>(*window, c.popup);
        {
            // Moves the popup off the case's row without running its handler, so the
            // setCurrentIndex below is a real change and emits.
            const QSignalBlocker quiet(popup);
            popup->setCurrentIndex(c.row == 0 ? 1 : 0);
        }
        // A value no row stores, so an unchanged -7 would show that the handler never wrote the
        // setting.
        c.setting(services.settings) = -7;
        repaintAllOwed();
        engine.clearCalls();
        // The row maps to a stored value, such as IOC row 1 to 576 and LPM row 0 to 60. IOC and
        // save format send nothing to the engine, and no popup owes a repaint.
        popup->setCurrentIndex(c.row);
        EXPECT_EQ(c.setting(services.settings), c.stored) << c.name;
        EXPECT_EQ(engine.calls(), c.sent) << c.name;
        EXPECT_EQ(window->owedRepaints(), 0) << c.name;
    }
}

struct SwitchCase {
    const char *name;
    Box box;
    bool &(*flag)(rv::Settings &);
    const char *menuItem; // the menu command that toggles it, if any
    bool sends;           // the engine receives the switch
};

// Shared by the box test and the menu test; Range Correction has no menu item and is skipped by
// the latter.
const SwitchCase kSwitches[] = {
    {"Auto", "autoModeBox", [](rv::Settings &s) -> bool & { return s.receive.autoMode; }, "ControlAuto", true},
    {"Auto Save", "autoSaveBox", [](rv::Settings &s) -> bool & { return s.receive.autoSave; }, "ControlAutoSave",
     false},
    {"Invert", "invertBox", [](rv::Settings &s) -> bool & { return s.receive.invertFax; }, "ControlInvert", true},
    {"Free Run", "freeRunBox", [](rv::Settings &s) -> bool & { return s.receive.freeRun; }, "ControlFreeRun", true},
    {"Range Correction", "rangeCorrectionBox", [](rv::Settings &s) -> bool & { return s.satellite.rangeCorrection; },
     nullptr, false},
};

TEST_F(FaxControlsTest, EachCheckBoxStoresItsSwitchAndResendsOnlyTheEngineSwitches)
{
    for (const SwitchCase &c : kSwitches) {
        QCheckBox *box = control<QCheckBox>(*window, c.box);
        for (const bool ticked : {true, false}) {
            // Sets the flag opposite to where the click should leave it, so the check proves the
            // handler stored the box's new state.
            c.flag(services.settings) = !ticked;
            engine.clearCalls();
            // The click toggles the box, so rounds of true then false rely on each box starting
            // unchecked.
            box->click();
            ASSERT_EQ(box->isChecked(), ticked) << c.name;
            EXPECT_EQ(c.flag(services.settings), ticked) << c.name;
            EXPECT_EQ(settingsSent().size(), c.sends ? 1 : 0) << c.name;
            // A switch sends only a settings line, if anything, and no other engine call.
            EXPECT_EQ(engine.calls().size(), settingsSent().size()) << c.name;
        }
    }
}

TEST_F(FaxControlsTest, MenuTogglesSetFlagBoxAndCheckMarkTogether)
{
    for (const SwitchCase &c : kSwitches) {
        if (!c.menuItem)
            continue;
        QCheckBox *box = control<QCheckBox>(*window, c.box);
        QAction *item = menu().item(c.menuItem);
        for (const bool expected : {true, false}) {
            engine.clearCalls();
            // Two choices in a row first turn the flag on and then off, starting from off.
            ASSERT_TRUE(choose(c.menuItem)) << c.name;
            EXPECT_EQ(c.flag(services.settings), expected) << c.name;
            EXPECT_EQ(box->isChecked(), expected) << c.name;
            EXPECT_EQ(settingsSent().size(), c.sends ? 1 : 0) << c.name;
            // Check marks are set by the enabling pass, so the item is read only after running it.
            menu().runEnablingPass();
            EXPECT_EQ(item->isChecked(), expected) << c.name;
        }
    }
}

TEST_F(FaxControlsTest, GainSliderSendsEveryValueAsAFraction)
{
    // The slider's value is sent over 100, so 37 goes as 0.37 and 100 as 1; every setValue sends
    // one call.
    control<QSlider>(*window, "inputGainSlider")->setValue(37);
    control<QSlider>(*window, "inputGainSlider")->setValue(0);
    control<QSlider>(*window, "inputGainSlider")->setValue(100);
    EXPECT_EQ(engine.callsNamed("SetInputGain"),
              QStringList({"SetInputGain(0, 0.37)", "SetInputGain(0, 0)", "SetInputGain(0, 1)"}));
}

// The wheel over the picture moves the vertical bar on from where the picture
// is scrolled, the other way round when so set; the bars keep their ranges.
TEST_F(FaxControlsTest, TheWheelMovesThePictureAndTheGainOnFromWhereTheyStand)
{
    QScrollBar *bar = control<QScrollBar>(*window, "verticalScrollBar");
    bar->setValue(100);
    // From 100, a turn of 30 over the picture moves the bar to 130.
    turnWheel(*window, "faxImageCanvas", {0, 30});
    EXPECT_EQ(bar->value(), 130);
    services.settings.receive.invertScrollWheel = true;
    // Inverted, a turn of 200 would take the bar below its minimum, so it stops at 0; a turn of
    // -40 then moves it up to 40.
    turnWheel(*window, "verticalScrollBar", {0, 200});
    EXPECT_EQ(bar->value(), 0);
    turnWheel(*window, "faxImageCanvas", {0, -40});
    EXPECT_EQ(bar->value(), 40);

    control<QSlider>(*window, "inputGainSlider")->setValue(50);
    engine.clearCalls();
    // From 50, a turn of 10 over the slider moves it to 40, sent as 0.4.
    turnWheel(*window, "inputGainSlider", {0, 10});
    EXPECT_EQ(engine.callsNamed("SetInputGain"), QStringList{"SetInputGain(0, 0.4)"});
}

TEST_F(FaxControlsTest, SlantLabelClickCopiesTheShownText)
{
    services.settings.receive.slantFactor = 0.8;
    // The label is refreshed from the settings only by this call. A factor of 0.8 shows as 1.25.
    window->applyFaxSettings();
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QLabel>(*window, "slantLabel"), Qt::LeftButton);
    // The click copies the label's text, not the stored factor.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1.25");
}

TEST_F(FaxControlsTest, VoidForgetsTheBroadcastAndEmptiesTheFrequency)
{
    // Any record will do, as long as a broadcast is being held for logging.
    window->rememberBroadcastForLogging(rv::LogbookRecord());
    ASSERT_NE(window->broadcastForLogging(), nullptr);
    control<QLineEdit>(*window, "frequencyField")->setText("8038.1");
    control<QPushButton>(*window, "clearFrequencyButton")->click();
    EXPECT_EQ(window->broadcastForLogging(), nullptr);
    EXPECT_EQ(control<QLineEdit>(*window, "frequencyField")->text(), "");

    // A second click, with the field already empty and no broadcast held, leaves the field empty.
    control<QPushButton>(*window, "clearFrequencyButton")->click();
    EXPECT_EQ(control<QLineEdit>(*window, "frequencyField")->text(), "");
}

TEST_F(FaxControlsTest, SkedButtonAsksForTheScheduleWindowOnly)
{
    HandlerLog log;
    const QStringList before = engine.calls();
    control<QPushButton>(*window, "scheduleButton")->click();
    // Only the handler that asks for the schedule window runs, and nothing reaches the engine.
    EXPECT_EQ(log.ran, QStringList{"openSchedule"});
    EXPECT_EQ(engine.calls(), before);
}

TEST_F(FaxControlsTest, StoredSettingsReachTheEngineThroughTheOpenStep)
{
    rv::Settings &app = services.settings;
    app.receive.faxType = 1;
    app.receive.invertFax = true;
    app.receive.autoMode = true;
    app.receive.freeRun = true;
    app.receive.autoSave = true;
    app.satellite.rangeCorrection = true;
    app.receive.indexOfCooperation = 288;
    app.receive.linesPerMinute = 60;
    app.saving.saveFormat = 1;
    // Drops the old window before the new one is built from the stored settings.
    window.reset();
    // Cleared before creation, so the checks below see only the new window's engine calls.
    engine.clearCalls();
    HandlerLog log;
    window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    window->openStep();
    EXPECT_EQ(log.ran, QStringList{"clearDebugInfo"})
        << "the controls show the settings without running their handlers";

    // The last settings line sent carries the stored switches; earlier ones may come while the
    // window is being built.
    EXPECT_EQ(engine.callsNamed("SetFaxSettings").last(), "SetFaxSettings(0, 1, 1, 1, 1, 1.01519)");
    EXPECT_EQ(engine.callsNamed("SetLPM"), QStringList{"SetLPM(60)"});
    EXPECT_TRUE(control<QCheckBox>(*window, "invertBox")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*window, "rangeCorrectionBox")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*window, "autoSaveBox")->isChecked());
    EXPECT_EQ(control<QComboBox>(*window, "modePopup")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(*window, "iocPopup")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "lpmPopup")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "saveFormatPopup")->currentIndex(), 1);
}

// ---- Menu enabling -----------------------------------------------------------

TEST_F(FaxControlsTest, EnablingPassFollowsDecodingAndSavedImages)
{
    // Items are looked up once and read after each enabling pass.
    QAction *decode = menu().item("FileDecodeAudioFile");
    QAction *stop = menu().item("FileStopDecodingAudioFile");
    QAction *view = menu().item("EditViewSavedImages");
    QAction *next = menu().item("EditViewNextSavedImage");
    QAction *previous = menu().item("EditViewPreviousSavedImage");

    // With no saved image being viewed, only the next and previous items are off.
    menu().runEnablingPass();
    EXPECT_TRUE(decode->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());

    QTemporaryDir images;
    // One image saved into a temporary folder that the save directory is pointed at, so there is
    // something to view.
    ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(images.filePath("20260101-120000.jpg")));
    services.settings.saving.saveDirectory = images.path();
    ASSERT_TRUE(choose("EditViewSavedImages"));
    // While saved images are shown, next and previous are on and decoding stays as before.
    menu().runEnablingPass();
    EXPECT_TRUE(decode->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_TRUE(menu().item("ControlShiftLeft")->isEnabled()) << "the other bound items stay enabled";
    // Choosing the item again stops the viewing, and the pass turns next off again.
    ASSERT_TRUE(choose("EditViewSavedImages"));
    menu().runEnablingPass();
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(FaxControlsTest, CheckMarksFollowTheFlagsNotTheBoxes)
{
    // Flags are set straight in the settings, so the boxes still show the window's earlier state.
    services.settings.receive.autoMode = true;
    services.settings.receive.autoSave = true;
    services.settings.receive.freeRun = true;
    services.settings.receive.invertFax = false;
    // The pass sets each check mark from its flag and leaves the matching boxes unchecked.
    menu().runEnablingPass();
    EXPECT_TRUE(menu().item("ControlAuto")->isChecked());
    EXPECT_TRUE(menu().item("ControlAutoSave")->isChecked());
    EXPECT_TRUE(menu().item("ControlFreeRun")->isChecked());
    EXPECT_FALSE(menu().item("ControlInvert")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*window, "autoModeBox")->isChecked()) << "the pass leaves the boxes alone";
}
