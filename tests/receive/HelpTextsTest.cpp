// The receive window's help texts: which control shows which text, and the
// user's choice to see none.
#include "base/TooltipFilter.h"
#include "receive/ReceiveControl.h"
#include "receive/ReceiveWindow.h"

#include "TestServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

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

// The help text of a control's row in the control table, or an empty text.
QString helpTextOf(const QString &controlName)
{
    for (const rv::ReceiveControl &row : rv::receiveControls())
        if (controlName == QLatin1String(row.name))
            return QString::fromUtf8(row.help);
    return {};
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

// Each control with a help text in its row shows it while the pointer rests
// over it, and a control without one shows nothing; every help text belongs
// to a control.
TEST_F(HelpTextsTest, EachControlShowsItsOwnHelpTextAndOnlyThat)
{
    for (QWidget *widget : window->centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!helpTextOf(widget->objectName()).isEmpty())
            continue;
        hover(widget);
        EXPECT_FALSE(QToolTip::isVisible()) << widget->objectName().toStdString() << " shows a help text of no row";
    }
    for (const rv::ReceiveControl &row : rv::receiveControls()) {
        if (!row.help)
            continue;
        QWidget *widget = control(row.name);
        ASSERT_NE(widget, nullptr) << "no control shows the help text of " << row.name;
        hover(widget);
        EXPECT_TRUE(QToolTip::isVisible()) << row.name;
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(row.help)) << row.name;
    }
}

TEST_F(HelpTextsTest, LeavingTheControlHidesItsText)
{
    hover(control("clearFrequencyButton"));
    ASSERT_TRUE(QToolTip::isVisible());
    leave(control("clearFrequencyButton"));
    EXPECT_TRUE(tooltipGoesAway());
}

TEST_F(HelpTextsTest, HiddenTooltipsShowNothingAndTheChoiceActsAtTheNextEnter)
{
    services.settings.general.hideTooltips = true;
    for (const rv::ReceiveControl &row : rv::receiveControls()) {
        if (!row.help)
            continue;
        hover(control(row.name));
        EXPECT_FALSE(QToolTip::isVisible()) << row.name;
        leave(control(row.name));
    }
    services.settings.general.hideTooltips = false;
    hover(control("faxImageCanvas"));
    EXPECT_EQ(QToolTip::text(), "Received Image");
}
