#include "base/NamedPopup.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

// A screen reader hears a popup by what it chooses and the row chosen as its
// value; one the window has given no name in words is named by its row.
TEST(NamedPopup, AScreenReaderHearsItsNameAndItsRowAsItsValue)
{
    QWidget form;
    auto *popup = new rv::NamedPopup(&form);
    popup->addItems({"576", "288"});
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::ComboBox);
    EXPECT_EQ(spoken->text(QAccessible::Name), "576") << "no name in words yet";

    popup->setAccessibleName("IOC");
    EXPECT_EQ(spoken->text(QAccessible::Name), "IOC");
    EXPECT_EQ(spoken->text(QAccessible::Value), "576");
    popup->setCurrentIndex(1);
    EXPECT_EQ(spoken->text(QAccessible::Name), "IOC");
    EXPECT_EQ(spoken->text(QAccessible::Value), "288");

    ASSERT_EQ(spoken->childCount(), 1) << "its rows";
    EXPECT_EQ(spoken->child(0)->object(), popup->view());
    EXPECT_EQ(spoken->indexOfChild(spoken->child(0)), 0);
    EXPECT_TRUE(spoken->state().expandable);
    ASSERT_NE(spoken->actionInterface(), nullptr);
    EXPECT_TRUE(spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}
