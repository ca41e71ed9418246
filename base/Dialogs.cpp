#include "base/Dialogs.h"

#include "base/Guarded.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>
#include <vector>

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

// A message box that belongs to its window while it waits: a window that
// goes meanwhile (a quit closes the windows) takes the box along, and the
// box is then neither used nor deleted again.
class WaitingBox {
public:
    WaitingBox(QWidget *parent, const QString &text, const QString &explanation) : m_box(new QMessageBox(parent))
    {
        setPlainTexts(*m_box, text, explanation);
    }
    ~WaitingBox() { delete m_box.data(); }
    WaitingBox(const WaitingBox &) = delete;
    WaitingBox &operator=(const WaitingBox &) = delete;

    QMessageBox *operator->() const { return m_box.data(); }
    // Waits for the answer: the button clicked, or none when the box was
    // dismissed or went with its window.
    const QAbstractButton *answer()
    {
        m_box->exec();
        return m_box ? m_box->clickedButton() : nullptr;
    }

private:
    QPointer<QMessageBox> m_box;
};

class QtDialogLayer final : public DialogLayer {
public:
    void message(QWidget *parent, const QString &text) override
    {
        WaitingBox box(parent, text, QString());
        box.answer();
    }

    int ask(QWidget *parent, const DialogQuestion &question) override
    {
        WaitingBox box(parent, question.message, question.explanation);
        if (question.icon == DialogQuestion::Icon::Information)
            box->setIcon(QMessageBox::Information);
        QList<QAbstractButton *> buttons;
        for (const QString &caption : question.buttons)
            buttons.append(box->addButton(caption, QMessageBox::AcceptRole));
        const QAbstractButton *clicked = box.answer();
        return clicked ? int(buttons.indexOf(clicked)) : -1;
    }

    QString openFile(QWidget *parent, const QString &title, const QString &filter, const QString &startFolder) override
    {
        return QFileDialog::getOpenFileName(parent, title, startFolder, filter);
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

// Shows a held message from the event loop, through the layer in use then;
// over its window, unless that has gone meanwhile.
void showFromTheEventLoop(QWidget *parent, const QString &text)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [over = QPointer<QWidget>(parent), text] {
        runGuarded("Dialogs.heldMessage", [&] { dialogLayer().message(over.data(), text); });
    });
}

// Holds the messages; everything else goes to the layer it stands in front of.
class HoldingLayer final : public DialogLayer {
public:
    explicit HoldingLayer(DialogLayer &behind) : m_behind(behind) { }
    ~HoldingLayer() override
    {
        for (const auto &[parent, text] : m_held)
            showFromTheEventLoop(parent.data(), text);
    }

    void message(QWidget *parent, const QString &text) override { m_held.emplace_back(parent, text); }
    int ask(QWidget *parent, const DialogQuestion &question) override { return m_behind.ask(parent, question); }
    QString openFile(QWidget *parent, const QString &title, const QString &filter, const QString &startFolder) override
    {
        return m_behind.openFile(parent, title, filter, startFolder);
    }
    QString saveFile(QWidget *parent, const QString &title, const QString &defaultName, const QString &filter) override
    {
        return m_behind.saveFile(parent, title, defaultName, filter);
    }
    QString selectFolder(QWidget *parent, const QString &title, const QString &startFolder) override
    {
        return m_behind.selectFolder(parent, title, startFolder);
    }
    QColor pickColor(QWidget *parent, const QString &title, const QColor &initial) override
    {
        return m_behind.pickColor(parent, title, initial);
    }

private:
    DialogLayer &m_behind;
    std::vector<std::pair<QPointer<QWidget>, QString>> m_held;
};

} // namespace

MessagesAfterThisStep::MessagesAfterThisStep()
    : m_previous(installedLayer()), m_holding(std::make_unique<HoldingLayer>(dialogLayer()))
{
    installedLayer() = m_holding.get();
}

MessagesAfterThisStep::~MessagesAfterThisStep()
{
    installedLayer() = m_previous;
    m_holding.reset();
}

DialogLayer &dialogLayer()
{
    static QtDialogLayer qtLayer;
    DialogLayer *layer = installedLayer();
    return layer ? *layer : qtLayer;
}

void setDialogLayer(DialogLayer *layer)
{
    installedLayer() = layer;
}

} // namespace rv
