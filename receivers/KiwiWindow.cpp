/*
 * Runs the user's KiwiSDR script and shows what it prints. init stops any script already running
 * and builds the command from the stored settings. It shows the command line, and either shows why
 * it was not run or starts it through the ProcessRunner. Output signals only raise m_newOutput.
 * The 100 ms timer then copies the newest lines into the label, so a burst of output costs one
 * label update per tick. The two controls write to m_edits only: openStep fills them from the
 * settings, and closeStep writes them back and ends the script.
 */
#include "receivers/KiwiWindow.h"

#include "base/Handler.h"
#include "base/MenuCommands.h"
#include "base/ProcessRunner.h"
#include "base/ReadingOrder.h"
#include "base/WindowHelpers.h"
#include "receivers/KiwiCommand.h"

#include <QCheckBox>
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
      m_settings(settings), m_edits(settings), m_processes(processes), m_life(this, {}, [this](bool) { closeStep(); })
{
    setWindowTitle(QStringLiteral("KiwiSDR Python Sound Script"));
    createControls();
    nameForScreenReaders(*this, {{"scriptPathField", "KiwiSDR script"}});
    bindHandlers();
    addMenuCommands();
    show();
}

KiwiWindow::~KiwiWindow() = default;

void KiwiWindow::createControls()
{
    QWidget *content = makeFixedContentArea(this, kContentSize);

    // The timer runs from construction onward; outputTick returns at once until a script exists
    // and has signalled output.
    outputTimer = new QTimer(this);
    outputTimer->setObjectName(QStringLiteral("outputTimer"));
    outputTimer->setInterval(100);
    outputTimer->start();

    auto label = [content](const char *name, const QString &text, const QRect &frame) {
        auto *made = new QLabel(text, content);
        made->setObjectName(QLatin1String(name));
        made->setTextFormat(Qt::PlainText); // output and paths are never read as markup
        made->setGeometry(frame);
        return made;
    };
    // This placeholder stays until init shows a notRun text or the first non-empty output replaces
    // it.
    scriptOutputLabel = label("scriptOutputLabel", QStringLiteral("Connecting..."), QRect(20, 173, 560, 111));
    scriptOutputLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scriptOutputLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scriptPathCaption = label("scriptPathCaption", QStringLiteral("Script path:"), QRect(20, 11, 100, 20));
    commandLineLabel = label("commandLineLabel", QStringLiteral("Untitled"), QRect(20, 296, 560, 82));
    commandLineLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    commandLineLabel->setWordWrap(true);
    commandLineLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    scriptPathField = new QPlainTextEdit(content);
    scriptPathField->setObjectName(QStringLiteral("scriptPathField"));
    scriptPathField->setGeometry(107, 10, 473, 88);
    scriptPathField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    echoAudioBox = new QCheckBox(QStringLiteral("Echo Audio"), content);
    echoAudioBox->setObjectName(QStringLiteral("echoAudioBox"));
    echoAudioBox->setGeometry(20, 110, 142, 20);

    stopButton = new QPushButton(QStringLiteral("Stop"), content);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->setGeometry(480, 135, 100, 28);
    stopButton->setToolTip(QStringLiteral("Stop the script"));
    stopButton->setEnabled(false);
    setTabOrderByReading(content);
}

void KiwiWindow::bindHandlers()
{
    bindHandler(outputTimer, &QTimer::timeout, this, handler<&KiwiWindow::outputTick>);
    bindHandler(stopButton, &QPushButton::clicked, this, handler<&KiwiWindow::stopClicked>);
    bindHandler(scriptPathField, &QPlainTextEdit::textChanged, this, handler<&KiwiWindow::scriptPathEdited>);
    bindHandler(echoAudioBox, &QCheckBox::toggled, this, handler<&KiwiWindow::echoAudioToggled>);
}

void KiwiWindow::addMenuCommands()
{
    MenuCommands::instance().add(this, "FileClose", &KiwiWindow::closeCommand);
}

void KiwiWindow::scriptPathEdited()
{
    m_edits.kiwiScriptPath = scriptPathField->toPlainText();
}

void KiwiWindow::echoAudioToggled(bool echo)
{
    m_edits.kiwiScriptEcho = echo;
}

void KiwiWindow::openStep()
{
    m_edits = m_settings;
    // Without the blockers, setPlainText and setChecked would fire scriptPathEdited and
    // echoAudioToggled while the controls are being filled.
    const QSignalBlocker quietPath(scriptPathField);
    const QSignalBlocker quietEcho(echoAudioBox);
    scriptPathField->setPlainText(m_edits.kiwiScriptPath);
    echoAudioBox->setChecked(m_edits.kiwiScriptEcho);
}

void KiwiWindow::closeStep()
{
    // Only these two fields pass from the edits to the settings, and a later init reads them.
    m_settings.kiwiScriptPath = m_edits.kiwiScriptPath;
    m_settings.kiwiScriptEcho = m_edits.kiwiScriptEcho;
    stopScript();
}

bool KiwiWindow::closeCommand()
{
    close();
    return true;
}

void KiwiWindow::init(double kHz)
{
    // The previous script is released before anything else, so at most one m_shell exists even
    // when the new command is not runnable.
    stopScript();
    // The command comes from m_settings, so edits made since the window opened do not reach a run
    // until closeStep stores them.
    const KiwiCommand kiwi = kiwiCommand(m_settings, kHz);
    commandLineLabel->setText(kiwi.shownLine);
    if (!kiwi.runnable) {
        scriptOutputLabel->setText(kiwi.notRun);
        return;
    }
    m_shell = m_processes.start(kiwi.command, scriptOutputOptions());
    // The handlers are bound to the new RunningCommand; the old one was already destroyed by
    // stopScript.
    bindHandler(m_shell.get(), &RunningCommand::outputReceived, this, handler<&KiwiWindow::outputArrived>);
    bindHandler(m_shell.get(), &RunningCommand::finished, this, handler<&KiwiWindow::scriptEnded>);
    // Stop is enabled only when start returned a command that is running.
    stopButton->setEnabled(m_shell->isRunning());
}

void KiwiWindow::outputArrived()
{
    m_newOutput = true;
}

void KiwiWindow::scriptEnded()
{
    stopButton->setEnabled(false);
}

void KiwiWindow::outputTick()
{
    if (!m_shell || !m_newOutput)
        return;
    // The flag is cleared before reading, so output that arrives later is picked up at the next
    // tick.
    m_newOutput = false;
    const QString output = newestLines(m_shell->output(), kShownLines);
    // An empty result leaves the label as it was, such as the placeholder or a notRun text.
    if (!output.isEmpty())
        scriptOutputLabel->setText(output);
}

void KiwiWindow::stopClicked()
{
    if (m_shell)
        m_shell->stop();
}

bool KiwiWindow::scriptIsRunning() const
{
    return m_shell && m_shell->isRunning();
}

// Releasing the command ends it and everything it started.
void KiwiWindow::stopScript()
{
    m_shell.reset();
    stopButton->setEnabled(false);
}

} // namespace rv
