#include "base/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace rv {

namespace {

// Texts of a message box come from outside as often as not (file names, the
// database's error texts), so they are shown as they are, never as markup.
void setPlainTexts(QMessageBox &box, const QString &text, const QString &explanation)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(explanation);
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
}

class QtDialogLayer final : public DialogLayer {
public:
    void message(QWidget *parent, const QString &text) override
    {
        QMessageBox box(parent);
        setPlainTexts(box, text, QString());
        box.exec();
    }

    int ask(QWidget *parent, const DialogQuestion &question) override
    {
        QMessageBox box(parent);
        setPlainTexts(box, question.message, question.explanation);
        if (question.icon == DialogQuestion::Icon::Information)
            box.setIcon(QMessageBox::Information);
        QList<QAbstractButton *> buttons;
        for (const QString &caption : question.buttons)
            buttons.append(box.addButton(caption, QMessageBox::AcceptRole));
        box.exec();
        return int(buttons.indexOf(box.clickedButton()));
    }

    QString openFile(QWidget *parent, const QString &title, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    }

    QString saveFile(QWidget *parent, const QString &title, const QString &defaultName, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, defaultName, filter);
    }

    QString selectFolder(QWidget *parent, const QString &title, const QString &startFolder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    }

    QColor pickColor(QWidget *parent, const QString &title, const QColor &initial) override
    {
        return QColorDialog::getColor(initial, parent, title);
    }
};

DialogLayer *&installedLayer()
{
    static DialogLayer *layer = nullptr;
    return layer;
}

} // namespace

DialogLayer &Dialogs()
{
    static QtDialogLayer qtLayer;
    DialogLayer *layer = installedLayer();
    return layer ? *layer : qtLayer;
}

void SetDialogLayer(DialogLayer *layer)
{
    installedLayer() = layer;
}

} // namespace rv
