#pragma once

#include "base/Dialogs.h"

#include <QList>
#include <QStringList>

// A dialog layer for tests, installed while it lives: records every message,
// question, open dialog's file types and folder and save prompt's proposed
// name and file type, answers each question with
// `answer` (-1: dismissed), answers the open and save dialogs from queues (an
// empty or used-up queue cancels) and cancels the folder and colour dialogs.
class AnsweringDialogs final : public rv::DialogLayer {
public:
    AnsweringDialogs() { rv::setDialogLayer(this); }
    ~AnsweringDialogs() override { rv::setDialogLayer(nullptr); }

    int answer = -1;
    QStringList messages;
    QList<rv::DialogQuestion> questions;
    QStringList openAnswers;
    QStringList openFilters; // of each open dialog, and the folder it started in
    QStringList openFolders;
    QStringList saveAnswers;
    QStringList proposedNames;
    QStringList proposedFilters;

    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &question) override
    {
        questions << question;
        return answer;
    }
    QString openFile(QWidget *, const QString &, const QString &filter, const QString &startFolder) override
    {
        openFilters << filter;
        openFolders << startFolder;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(QWidget *, const QString &, const QString &defaultName, const QString &filter) override
    {
        proposedNames << defaultName;
        proposedFilters << filter;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};
