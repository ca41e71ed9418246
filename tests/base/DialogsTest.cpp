#include "base/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// A message carries outside text, such as a failing command's output: it is
// shown as it stands, never read as markup.
TEST(Dialogs, MessagesAreShownAsPlainText)
{
    Qt::TextFormat shownAs = Qt::AutoText;
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownAs = box->textFormat();
        shownText = box->text();
        box->accept();
    });
    rv::Dialogs().message(nullptr, "tune 4610.0\n2\n<b>no radio</b>\n");
    EXPECT_EQ(shownAs, Qt::PlainText);
    EXPECT_EQ(shownText, "tune 4610.0\n2\n<b>no radio</b>\n");
}
