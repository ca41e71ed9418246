#include "base/NamedPopup.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QItemSelectionModel>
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

    ASSERT_NE(spoken->textInterface(), nullptr) << "its row as its text";
    EXPECT_EQ(spoken->textInterface()->text(0, spoken->textInterface()->characterCount()), "288");

    ASSERT_EQ(spoken->childCount(), 1) << "its rows";
    EXPECT_EQ(spoken->child(0)->object(), popup->view());
    EXPECT_EQ(spoken->indexOfChild(spoken->child(0)), 0);
    EXPECT_TRUE(spoken->state().expandable);
    ASSERT_NE(spoken->actionInterface(), nullptr);
    EXPECT_TRUE(spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

// The row shown is the one selected row of the popup's list, whether the user
// chose it or a window showed a setting in it (which runs no handler).
TEST(NamedPopup, ItsListSelectsTheRowShown)
{
    QWidget form;
    auto *popup = new rv::NamedPopup(&form);
    popup->addItems({"60 LPM", "90 LPM", "120 LPM"});
    int handled = 0;
    QObject::connect(popup, &QComboBox::currentIndexChanged, [&] { ++handled; });
    const auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex &index : popup->view()->selectionModel()->selectedIndexes())
            rows << index.row();
        return rows;
    };
    EXPECT_EQ(selectedRows(), QList<int>{0});
    popup->setCurrentIndex(2);
    EXPECT_EQ(selectedRows(), QList<int>{2}) << "chosen";
    rv::showPopupRow(popup, 1);
    EXPECT_EQ(selectedRows(), QList<int>{1}) << "shown";
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_EQ(handled, 1) << "showing a row runs no handler";
}
