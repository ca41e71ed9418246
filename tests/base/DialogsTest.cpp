#include "base/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace {

// What a label puts on the screen: its text itself, or what its markup shows.
QString shownText(const QLabel &label)
{
    const bool markup =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!markup)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// Opens a real message box through `open`, collects what its labels show and
// dismisses it.
QStringList textsShownBy(const std::function<void()> &open)
{
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                shown.append(shownText(*label));
        box->reject();
    });
    open();
    return shown;
}

} // namespace

TEST(Dialogs, OutsideTextIsShownLetterForLetterNeverAsMarkup)
{
    const QString fileName = QStringLiteral("<b>chart</b> & <img src=x>.png");
    const QString databaseText = QStringLiteral("near \"<\": syntax error<br>line 2");

    const QStringList message =
        textsShownBy([&] { rv::dialogLayer().message(nullptr, QStringLiteral("Not saved: ") + fileName); });
    EXPECT_TRUE(message.contains(QStringLiteral("Not saved: ") + fileName)) << message.join('|').toStdString();

    const QStringList question = textsShownBy([&] {
        rv::dialogLayer().ask(nullptr, {fileName, databaseText, {QStringLiteral("OK"), QStringLiteral("Cancel")}});
    });
    EXPECT_TRUE(question.contains(fileName)) << question.join('|').toStdString();
    EXPECT_TRUE(question.contains(databaseText)) << question.join('|').toStdString();
}

// A window that goes while its box waits (a quit closes the windows, a
// window is made anew) takes the box along; the call then returns as if the
// box had been dismissed, and nothing is destroyed twice.
TEST(Dialogs, AWindowThatGoesWhileItsBoxWaitsTakesTheBoxAlong)
{
    for (const bool question : {false, true}) {
        auto *window = new QWidget;
        window->show();
        QPointer<QWidget> gone(window);
        QTimer::singleShot(0, [window] {
            EXPECT_NE(QApplication::activeModalWidget(), nullptr) << "no box waits";
            delete window;
        });
        if (question)
            EXPECT_EQ(rv::dialogLayer().ask(window, {QStringLiteral("Keep it?"), {}, {QStringLiteral("Keep")}}), -1);
        else
            rv::dialogLayer().message(window, QStringLiteral("Waiting for an answer"));
        EXPECT_TRUE(gone.isNull()) << question;
    }
}
