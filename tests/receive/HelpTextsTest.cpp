// The receive window's help texts: which control shows which text, and the
// user's choice to see none.
#include "base/TooltipFilter.h"
#include "receive/ReceiveWindow.h"

#include "TestServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

struct HelpText {
    const char *control;
    const char *text;
};

const HelpText kHelpTexts[] = {
    {"soundInputPopup", "Audio input device"},
    {"inputGainSlider", "Input audio gain, has no effect with some audio devices"},
    {"inputLevelBar", "Input audio level"},
    {"faxImageCanvas", "Received Image"},
    {"spectrumCanvas", "Input audio spectrum, right click to change colors"},
    {"slantLabel", "Current slant value"},
    {"slantRightLittleButton", "Adjust slant a little to the right"},
    {"slantRightButton", "Adjust slant to the right"},
    {"slantRightLotButton", "Adjust slant a lot to the right"},
    {"slantLeftLittleButton", "Adjust slant a little to the left"},
    {"slantLeftButton", "Adjust slant to the left"},
    {"slantLeftLotButton", "Adjust slant a lot to the left"},
    {"offsetLabel", "Current offset value"},
    {"shiftRightLittleButton", "Shift image a little to the right"},
    {"shiftRightButton", "Shift image to the right"},
    {"shiftRightLotButton", "Shift image a lot to the right"},
    {"shiftLeftLittleButton", "Shift image a little to the left"},
    {"shiftLeftButton", "Shift image to the left"},
    {"shiftLeftLotButton", "Shift image a lot to the left"},
    {"zoomOutButton", "Zoom Out"},
    {"zoomInButton", "Zoom in"},
    {"clearButton", "Clear received image"},
    {"modePopup", "Select mode - greyscale, B&W or APT Satellite"},
    {"iocPopup", "Select the IOC"},
    {"autoSaveBox", "Automatically save images when end of fax tone received"},
    {"autoModeBox", "Automatically start/stop reception based on control tones"},
    {"invertBox", "Invert fax grayscale"},
    {"saveFormatPopup", "Format of saved images"},
    {"saveButton", "Save received image"},
    {"freeRunBox", "Continuously decode"},
    {"startButton", "Manual receive start"},
    {"stopButton", "Manual receive stop"},
    {"slantResetButton", "Reset slant to zero"},
    {"offsetResetButton", "Reset offset to zero"},
    {"lpmPopup", "Lines per minute, usually 120"},
    {"rotationPopup", "Rotate image"},
    {"scheduleButton", "Open the schedule window"},
    {"rangeCorrectionBox", "Enable delay correction based on range for satellite mode"},
    {"zoomResetButton", "Zoom Reset"},
    {"frequencyField", "Tuned frequency, added to saved image filename, set by sked window or manually"},
    {"clearFrequencyButton", "Clear tuned frequency field"},
};

const char *const kWithoutHelp[] = {
    "inputDeviceCaption", "spectrumCaption", "volumeCaption",     "gainCaption",
    "slantCaption",       "offsetCaption",   "kHzCaption",        "frequencyCaption",
    "maxFrequencyLabel",  "debugInfoLabel",  "verticalScrollBar", "horizontalScrollBar",
};

// The pointer rests over the control: Qt asks it for its tooltip.
void hover(QWidget *control)
{
    const QPoint inside = control->rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, control->mapToGlobal(inside));
    QApplication::sendEvent(control, &help);
}

void leave(QWidget *control)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(control, &event);
}

// The tooltip goes away a moment after it is hidden.
bool tooltipGoesAway()
{
    return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000);
}

class HelpTextsTest : public ::testing::Test {
protected:
    HelpTextsTest()
    {
        qApp->installEventFilter(&tooltips);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~HelpTextsTest() override
    {
        QToolTip::hideText();
        tooltipGoesAway();
        services.settings.general.hideTooltips = false;
    }

    QWidget *control(const char *name) const { return window->findChild<QWidget *>(QLatin1String(name)); }

    TestServices services;
    rv::TooltipFilter tooltips{services.settings.general};
    std::unique_ptr<rv::ReceiveWindow> window =
        std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
};

} // namespace

TEST_F(HelpTextsTest, EachOfTheFortyOneControlsShowsItsTextLetterForLetter)
{
    ASSERT_EQ(std::size(kHelpTexts), 41u);
    for (const HelpText &help : kHelpTexts) {
        QWidget *widget = control(help.control);
        ASSERT_NE(widget, nullptr) << help.control;
        hover(widget);
        EXPECT_TRUE(QToolTip::isVisible()) << help.control;
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(help.text)) << help.control;
    }
    EXPECT_EQ(std::size(kHelpTexts) + std::size(kWithoutHelp) + 2, 55u) << "every control but the two timers";
}

TEST_F(HelpTextsTest, LeavingTheControlHidesItsText)
{
    hover(control("clearFrequencyButton"));
    ASSERT_TRUE(QToolTip::isVisible());
    leave(control("clearFrequencyButton"));
    EXPECT_TRUE(tooltipGoesAway());
}

TEST_F(HelpTextsTest, ControlsWithoutHelpShowNothing)
{
    for (const char *name : kWithoutHelp) {
        hover(control(name));
        EXPECT_FALSE(QToolTip::isVisible()) << name;
        EXPECT_TRUE(control(name)->toolTip().isEmpty()) << name;
    }
}

TEST_F(HelpTextsTest, HiddenTooltipsShowNothingAndTheChoiceActsAtTheNextEnter)
{
    services.settings.general.hideTooltips = true;
    for (const HelpText &help : kHelpTexts) {
        hover(control(help.control));
        EXPECT_FALSE(QToolTip::isVisible()) << help.control;
        leave(control(help.control));
    }
    services.settings.general.hideTooltips = false;
    hover(control("faxImageCanvas"));
    EXPECT_EQ(QToolTip::text(), "Received Image");
}
