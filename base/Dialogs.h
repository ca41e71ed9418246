#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace rv {

// One question with up to three buttons; the answer is the index of the
// chosen button in `buttons`, or -1 when the dialog was dismissed.
struct DialogQuestion {
    enum class Icon { None, Information };

    QString message;
    QString explanation;
    QStringList buttons;
    Icon icon = Icon::None;
};

// Every modal dialog of the program goes through this layer, so that tests can
// answer or record the dialogs instead of blocking on them.
class DialogLayer {
public:
    virtual ~DialogLayer() = default;

    // A message box with one OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    virtual int ask(QWidget *parent, const DialogQuestion &question) = 0;
    // File dialogs return the chosen native path, or an empty string when
    // cancelled. An open dialog starts in `startFolder` (empty: the working folder).
    virtual QString openFile(QWidget *parent, const QString &title, const QString &filter,
                             const QString &startFolder) = 0;
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &defaultName,
                             const QString &filter) = 0;
    virtual QString selectFolder(QWidget *parent, const QString &title, const QString &startFolder) = 0;
    // A colour picker; returns an invalid colour when cancelled.
    virtual QColor pickColor(QWidget *parent, const QString &title, const QColor &initial) = 0;
};

// The layer in use: the real Qt dialogs unless a test installed its own.
DialogLayer &dialogLayer();
// Installs a replacement layer (nullptr restores the real dialogs); the caller keeps ownership.
void setDialogLayer(DialogLayer *layer);

// While it lives, the message boxes of the step under way wait: each is shown
// from the event loop, in order, once the step has ended. A start-up or a
// window's opening thus runs to its end (and its window shows) whether or not
// anyone is there to answer. Questions and file dialogs are not held.
class MessagesAfterThisStep {
public:
    MessagesAfterThisStep();
    ~MessagesAfterThisStep();
    MessagesAfterThisStep(const MessagesAfterThisStep &) = delete;
    MessagesAfterThisStep &operator=(const MessagesAfterThisStep &) = delete;

private:
    DialogLayer *m_previous;
    std::unique_ptr<DialogLayer> m_holding;
};

} // namespace rv
