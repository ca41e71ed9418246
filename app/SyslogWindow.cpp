#include "app/SyslogWindow.h"

#include "app/App.h"
#include "base/Guarded.h"
#include "divedovodorodo.h"
#include "reception/DecodingEngine.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace rv {

SyslogWindow::SyslogWindow(WindowCreation) : QWidget(nullptr, Qt::Window), m_placement(this, kLogWindowNumber, ::App())
{
    setWindowTitle(QStringLiteral("SysLog"));
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    TextArea1 = new QPlainTextEdit(this);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setMaximumBlockCount(kMaxLines);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TextArea1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
            [this] { runGuarded("SyslogWindow.Timer1_Action", [this] { Timer1_Action(); }); });
    Timer1->start();
    show();
}

void SyslogWindow::Event_Open()
{
    m_placement.Event_Open();
}

bool SyslogWindow::Event_CancelClose(bool quitting)
{
    m_placement.Event_CancelClose(quitting);
    return false;
}

void SyslogWindow::closeEvent(QCloseEvent *event)
{
    runGuarded("SyslogWindow.Event_CancelClose", [this] { Event_CancelClose(::App().isQuitting()); });
    event->accept();
}

void SyslogWindow::AddString(const QString &)
{
    hide();
}

void SyslogWindow::AddStringBuffered(const QString &text)
{
    AddString(text);
}

void SyslogWindow::Timer1_Action()
{
    std::vector<char> block(DVD_SYSLOG_BLOCK, 0);
    Engine().get_syslog_text(block.data());
    const QString text = QString::fromUtf8(block.data(), qsizetype(strnlen(block.data(), block.size())));
    if (text.isEmpty())
        return;
    appendLogText(text);
    TextArea1->verticalScrollBar()->setValue(TextArea1->verticalScrollBar()->maximum());
}

// The text goes on where the last one ended: no line end is added.
void SyslogWindow::appendLogText(const QString &text)
{
    QTextCursor end(TextArea1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text.size() > kMaxCharacters ? text.right(kMaxCharacters) : text);
    dropOldestText();
}

// The line count is bounded by the view itself; this bounds one very long line.
void SyslogWindow::dropOldestText()
{
    QTextDocument *document = TextArea1->document();
    const int excess = document->characterCount() - kMaxCharacters;
    if (excess <= 0)
        return;
    const QTextBlock next = document->findBlock(excess).next();
    QTextCursor cursor(document);
    cursor.setPosition(next.isValid() ? next.position() : excess, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace rv

rv::SyslogWindow &SyslogWindow()
{
    return rv::singleWindow<rv::SyslogWindow>();
}
