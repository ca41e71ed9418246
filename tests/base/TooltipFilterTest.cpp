/*
 * Checks the event filter that shows a widget's help text. On a ToolTip help event it shows the
 * tip below the pointer, unless settings.hideTooltips is set. The setting is read at each event,
 * so a change applies to the next tip. A widget with no help text is left to Qt. The fixture shows
 * a real button and sends it synthetic help events.
 */
#include "base/TooltipFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

namespace {

// A shown button with a help text and the filter installed on it.
struct TooltipFixture {
    rv::GeneralSettings settings;
    // settings is declared before the filter, so it is built first. The test changes it afterwards
    // and the filter follows the change.
    rv::TooltipFilter filter{settings};
    QPushButton button{QStringLiteral("<<<")};

    TooltipFixture()
    {
        button.setToolTip(QStringLiteral("Adjust slant a lot to the left"));
        button.installEventFilter(&filter);
        button.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&button));
    }
    // Hides any shown tip, so the next test starts with none visible.
    ~TooltipFixture() { QToolTip::hideText(); }

    void askForTheTip(QWidget &widget)
    {
        // The local position is (3, 3), and (200, 150) is the global pointer position the tip is
        // placed against.
        QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), QPoint(200, 150));
        QApplication::sendEvent(&widget, &help);
    }
};

// Counts visible top-level tip labels whose top edge is at or below y. With y set to 150 plus
// kDrop, it shows the tip was dropped below the pointer.
int visibleTipsAtOrBelow(int y)
{
    int tips = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible() && widget->y() >= y)
            ++tips;
    return tips;
}

} // namespace

TEST(TooltipFilter, ShowsTheHelpTextBelowThePointerUnlessTooltipsAreHidden)
{
    TooltipFixture fixture;
    fixture.settings.hideTooltips = true;
    fixture.askForTheTip(fixture.button);
    EXPECT_FALSE(QToolTip::isVisible());

    fixture.settings.hideTooltips = false; // the next tip follows the setting
    fixture.askForTheTip(fixture.button);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Adjust slant a lot to the left");
    EXPECT_EQ(visibleTipsAtOrBelow(150 + rv::TooltipFilter::kDrop), 1);
}

TEST(TooltipFilter, AWidgetWithoutHelpTextIsLeftToQt)
{
    TooltipFixture fixture;
    QPushButton plain(QStringLiteral("R"));
    plain.installEventFilter(&fixture.filter);
    // With no help text on this button, no tip is shown.
    fixture.askForTheTip(plain);
    EXPECT_FALSE(QToolTip::isVisible());
}
