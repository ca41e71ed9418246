#include "app/SyslogWindow.h"

#include "base/Handler.h"
#include "base/WindowHelpers.h"
#include "reception/EngineClient.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace rv {

SyslogWindow::SyslogWindow(WindowCreation, WindowSettings &windows, EngineClient &engine,
                           std::function<bool()> quitting)
    : QMainWindow(nullptr, Qt::Window), m_engine(engine),
      m_life(this, std::move(quitting), {}, kSyslogWindowNumber, windows)
{
    setWindowTitle(QStringLiteral("SysLog"));
    // The program's menu bar and its keys work while the window is in front.
    QWidget *content = makeContentArea(this, {600, 400}, {64, 64}, {32000, 32000});

    logText = new QPlainTextEdit(content);
    logText->setObjectName(QStringLiteral("logText"));
    logText->setAccessibleName(QStringLiteral("Engine log"));
    logText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    logText->setMaximumBlockCount(kMaxLines);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(logText);

    logTimer = new QTimer(this);
    logTimer->setObjectName(QStringLiteral("logTimer"));
    logTimer->setInterval(1000);
    bindHandler(logTimer, &QTimer::timeout, this, handler<&SyslogWindow::logTick>);
    logTimer->start();
    show();
}

void SyslogWindow::openStep()
{
    m_life.opened();
}

void SyslogWindow::logTick()
{
    const QString text = m_engine.get_syslog_text();
    if (text.isEmpty())
        return;
    appendLogText(text);
    logText->verticalScrollBar()->setValue(logText->verticalScrollBar()->maximum());
}

// The text goes on where the last one ended: no line end is added.
void SyslogWindow::appendLogText(const QString &text)
{
    QTextCursor end(logText->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text.size() > kMaxCharacters ? text.right(kMaxCharacters) : text);
    dropOldestText();
}

// The line count is bounded by the view itself; this bounds one very long line.
void SyslogWindow::dropOldestText()
{
    QTextDocument *document = logText->document();
    const int excess = document->characterCount() - kMaxCharacters;
    if (excess <= 0)
        return;
    const QTextBlock next = document->findBlock(excess).next();
    QTextCursor cursor(document);
    cursor.setPosition(next.isValid() ? next.position() : excess, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace rv
