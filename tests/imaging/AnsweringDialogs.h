#pragma once

#include "base/Dialogs.h"

#include <QStringList>

// A dialog layer for the image tools' window tests: records each message and
// each save prompt's proposed name, and answers file dialogs from queues
// (an empty or used-up queue cancels). Installed while it lives.
class AnsweringDialogs : public rv::DialogLayer {
public:
    AnsweringDialogs() { rv::SetDialogLayer(this); }
    ~AnsweringDialogs() override { rv::SetDialogLayer(nullptr); }

    QStringList messages;
    QStringList openAnswers;
    QStringList saveAnswers;
    QStringList proposedNames;

    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &) override
    {
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(QWidget *, const QString &, const QString &defaultName, const QString &) override
    {
        proposedNames << defaultName;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};
