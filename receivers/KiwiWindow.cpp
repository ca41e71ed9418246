#include "receivers/KiwiWindow.h"

#include "base/Guarded.h"
#include "base/MenuCommands.h"
#include "base/ProcessRunner.h"
#include "base/WindowHelpers.h"
#include "receivers/KiwiCommand.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace rv {

namespace {

constexpr QSize kContentSize(600, 398);

// The output the script may keep for the window; only the newest lines are shown.
RunOptions scriptOutputOptions()
{
    RunOptions options;
    options.maxOutputChars = 4000;
    options.maxRecentLines = KiwiWindow::kShownLines;
    return options;
}

// The newest lines of `output`, the line still being written included.
QString newestLines(const QString &output, int count)
{
    QStringList lines = output.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

} // namespace

KiwiWindow::KiwiWindow(WindowCreation, KiwiSettings &settings, ProcessRunner &processes)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_edits(settings), m_processes(processes)
{
    setWindowTitle(QStringLiteral("KiwiSDR Python Sound Script"));
    createControls();
    nameForScreenReaders(*this, {{"TextFieldScriptPath", "KiwiSDR script"}});
    bindHandlers();
    addMenuCommands();
    show();
}

KiwiWindow::~KiwiWindow() = default;

void KiwiWindow::createControls()
{
    QWidget *content = makeFixedContentArea(this, kContentSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->start();

    auto label = [content](const char *name, const QString &text, const QRect &frame) {
        auto *made = new QLabel(text, content);
        made->setObjectName(QLatin1String(name));
        made->setTextFormat(Qt::PlainText); // output and paths are never read as markup
        made->setGeometry(frame);
        return made;
    };
    Label1 = label("Label1", QStringLiteral("Connecting..."), QRect(20, 173, 560, 111));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2 = label("Label2", QStringLiteral("Script path:"), QRect(20, 11, 100, 20));
    Label3 = label("Label3", QStringLiteral("Untitled"), QRect(20, 296, 560, 82));
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setWordWrap(true);
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);

    TextFieldScriptPath = new QPlainTextEdit(content);
    TextFieldScriptPath->setObjectName(QStringLiteral("TextFieldScriptPath"));
    TextFieldScriptPath->setGeometry(107, 10, 473, 88);
    TextFieldScriptPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    CheckBoxEcho = new QCheckBox(QStringLiteral("Echo Audio"), content);
    CheckBoxEcho->setObjectName(QStringLiteral("CheckBoxEcho"));
    CheckBoxEcho->setGeometry(20, 110, 142, 20);

    PushButtonStop = new QPushButton(QStringLiteral("Stop"), content);
    PushButtonStop->setObjectName(QStringLiteral("PushButtonStop"));
    PushButtonStop->setGeometry(480, 135, 100, 28);
    PushButtonStop->setToolTip(QStringLiteral("Stop the script"));
    PushButtonStop->setEnabled(false);
}

void KiwiWindow::bindHandlers()
{
    connect(Timer1, &QTimer::timeout, this, [this] { runHandler("Timer1_Action", [this] { Timer1_Action(); }); });
    connect(PushButtonStop, &QPushButton::clicked, this,
            [this] { runHandler("PushButtonStop_Action", [this] { PushButtonStop_Action(); }); });
    connect(TextFieldScriptPath, &QPlainTextEdit::textChanged, this, [this] {
        runHandler("TextFieldScriptPath_TextChange",
                   [this] { m_edits.kiwiScriptPath = TextFieldScriptPath->toPlainText(); });
    });
    connect(CheckBoxEcho, &QCheckBox::toggled, this, [this](bool checked) {
        runHandler("CheckBoxEcho_Action", [this, checked] { m_edits.kiwiScriptEcho = checked; });
    });
}

void KiwiWindow::addMenuCommands()
{
    MenuCommands::instance().add(this, QStringLiteral("FileClose"), [this](int64_t) {
        bool done = false;
        runHandler("FileClose", [&] { done = closeCommand(); });
        return done;
    });
}

void KiwiWindow::openStep()
{
    m_edits = m_settings;
    const QSignalBlocker quietPath(TextFieldScriptPath);
    const QSignalBlocker quietEcho(CheckBoxEcho);
    TextFieldScriptPath->setPlainText(m_edits.kiwiScriptPath);
    CheckBoxEcho->setChecked(m_edits.kiwiScriptEcho);
}

bool KiwiWindow::closeStep()
{
    m_settings.kiwiScriptPath = m_edits.kiwiScriptPath;
    m_settings.kiwiScriptEcho = m_edits.kiwiScriptEcho;
    return false;
}

void KiwiWindow::closeEvent(QCloseEvent *event)
{
    runHandler("closeStep", [this] { closeStep(); });
    stopScript();
    event->accept();
}

bool KiwiWindow::closeCommand()
{
    close();
    return true;
}

void KiwiWindow::init(double kHz)
{
    stopScript();
    const KiwiCommand kiwi = kiwiCommand(m_settings, kHz);
    Label3->setText(kiwi.shownLine);
    if (!kiwi.runnable) {
        Label1->setText(kiwi.notRun);
        return;
    }
    mShell = m_processes.start(kiwi.command, scriptOutputOptions());
    connect(mShell.get(), &RunningCommand::outputReceived, this, [this] { m_newOutput = true; });
    connect(mShell.get(), &RunningCommand::finished, this, [this] { PushButtonStop->setEnabled(false); });
    PushButtonStop->setEnabled(mShell->isRunning());
}

void KiwiWindow::Timer1_Action()
{
    if (!mShell || !m_newOutput)
        return;
    m_newOutput = false;
    const QString output = newestLines(mShell->output(), kShownLines);
    if (!output.isEmpty())
        Label1->setText(output);
}

void KiwiWindow::PushButtonStop_Action()
{
    if (mShell)
        mShell->stop();
}

bool KiwiWindow::scriptIsRunning() const
{
    return mShell && mShell->isRunning();
}

// Releasing the command ends it and everything it started.
void KiwiWindow::stopScript()
{
    mShell.reset();
    PushButtonStop->setEnabled(false);
}

} // namespace rv
