// The receive window's help texts: which control shows which text, and the
// user's choice to see none.
#include "base/TooltipFilter.h"
#include "receive/Window1.h"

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
    {"SoundInputPopupMenu", "Audio input device"},
    {"InputGainSlider", "Input audio gain, has no effect with some audio devices"},
    {"VolumeProgressBar", "Input audio level"},
    {"FaxImageCanvas", "Received Image"},
    {"SpectrumCanvas", "Input audio spectrum, right click to change colors"},
    {"LabelSlant", "Current slant value"},
    {"PushButton1", "Adjust slant a little to the right"},
    {"PushButton2", "Adjust slant to the right"},
    {"PushButton3", "Adjust slant a lot to the right"},
    {"PushButton4", "Adjust slant a little to the left"},
    {"PushButton5", "Adjust slant to the left"},
    {"PushButton6", "Adjust slant a lot to the left"},
    {"LabelOffset", "Current offset value"},
    {"PushButton7", "Shift image a little to the right"},
    {"PushButton8", "Shift image to the right"},
    {"PushButton9", "Shift image a lot to the right"},
    {"PushButton10", "Shift image a little to the left"},
    {"PushButton11", "Shift image to the left"},
    {"PushButton12", "Shift image a lot to the left"},
    {"PushButtonZoomOut", "Zoom Out"},
    {"PushButtonZoomIn", "Zoom in"},
    {"PushButtonClear", "Clear received image"},
    {"PopupMenuMode", "Select mode - greyscale, B&W or APT Satellite"},
    {"PopupMenuIOC", "Select the IOC"},
    {"CheckBoxAutoSave", "Automatically save images when end of fax tone received"},
    {"CheckBoxAutoMode", "Automatically start/stop reception based on control tones"},
    {"CheckBoxInvert", "Invert fax grayscale"},
    {"SaveFormatPopupMenu", "Format of saved images"},
    {"PushButtonSave", "Save received image"},
    {"CheckBoxFreeRun", "Continuously decode"},
    {"PushButtonStart", "Manual receive start"},
    {"PushButtonStop", "Manual receive stop"},
    {"PushButton13", "Reset slant to zero"},
    {"PushButton14", "Reset offset to zero"},
    {"PopupMenuLPM", "Lines per minute, usually 120"},
    {"PopupMenuRotation", "Rotate image"},
    {"PushButtonSked", "Open the schedule window"},
    {"CheckBoxRangeCorrection", "Enable delay correction based on range for satellite mode"},
    {"PushButtonZoomReset", "Zoom Reset"},
    {"TextFieldFrequency", "Tuned frequency, added to saved image filename, set by sked window or manually"},
    {"PushButtonVoid", "Clear tuned frequency field"},
};

const char *const kWithoutHelp[] = {
    "Label1",  "Label9",  "Label10",      "Label11",        "Label12",           "Label13",
    "Label14", "Label15", "LabelMaxFreq", "LabelDebugInfo", "ScrollBarVertical", "ScrollBarHorizontal",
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
    std::unique_ptr<rv::Window1> window = std::make_unique<rv::Window1>(rv::WindowCreation{}, services.receiveWindow());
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
    hover(control("PushButtonVoid"));
    ASSERT_TRUE(QToolTip::isVisible());
    leave(control("PushButtonVoid"));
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
    hover(control("FaxImageCanvas"));
    EXPECT_EQ(QToolTip::text(), "Received Image");
}
