#pragma once

#include "base/Dialogs.h"

#include <QList>
#include <QStringList>

// A dialog layer for tests, installed while it lives: records every message
// and question, answers each question with `answer` (-1: dismissed) and
// cancels the file, folder and colour dialogs.
class AnsweringDialogs final : public rv::DialogLayer {
public:
    AnsweringDialogs() { rv::SetDialogLayer(this); }
    ~AnsweringDialogs() override { rv::SetDialogLayer(nullptr); }

    int answer = -1;
    QStringList messages;
    QList<rv::DialogQuestion> questions;

    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &question) override
    {
        questions << question;
        return answer;
    }
    QString openFile(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};
