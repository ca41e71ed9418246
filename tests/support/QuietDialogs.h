#pragma once

#include "base/Dialogs.h"

#include <QStringList>

// A dialog layer for window tests: records each message instead of showing
// it, answers colour pickers with a chosen colour (invalid: cancelled) and
// cancels everything else. Installed while it lives.
class QuietDialogs : public rv::DialogLayer {
public:
    QuietDialogs() { rv::setDialogLayer(this); }
    ~QuietDialogs() override { rv::setDialogLayer(nullptr); }

    QStringList messages;
    QStringList colorPrompts;
    QColor colorAnswer;

    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &title, const QColor &) override
    {
        colorPrompts << title;
        return colorAnswer;
    }
};
