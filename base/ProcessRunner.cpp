#include "base/ProcessRunner.h"

#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace rv {

namespace {

// How long a stopped command may take to end before it is killed.
constexpr std::chrono::milliseconds kStopGrace{2000};
// How long the destructor waits for a killed command to be reaped.
constexpr int kReapMilliseconds = 1000;

const QString kCutMarker = QStringLiteral("[...]\n");

// A command run as a child process in a process group of its own.
class ChildProcessCommand final : public RunningCommand {
public:
    ChildProcessCommand(const CommandLine &command, const RunOptions &options)
        : m_options(options), m_output(options.maxOutputChars, options.maxRecentLines)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The child leads a group of its own, so one signal reaches every
        // process the command starts (a shell's children, a pipeline).
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(&m_process, &QProcess::readyRead, this, &ChildProcessCommand::readOutput);
        connect(&m_process, &QProcess::finished, this, &ChildProcessCommand::processEnded);
        connect(&m_process, &QProcess::errorOccurred, this, &ChildProcessCommand::processFailed);
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, &ChildProcessCommand::timeLimitReached);
        m_stopGrace.setSingleShot(true);
        connect(&m_stopGrace, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });

        m_process.start(command.program, command.arguments);
        m_process.closeWriteChannel();
        if (options.timeLimit && m_process.state() != QProcess::NotRunning)
            m_limit.start(*options.timeLimit);
    }

    ~ChildProcessCommand() override
    {
        m_process.disconnect(this);
        if (m_process.state() == QProcess::NotRunning)
            return;
        signalGroup(SIGKILL);
        m_process.kill();
        m_process.waitForFinished(kReapMilliseconds);
    }

    bool isRunning() const override { return m_process.state() != QProcess::NotRunning; }

    void stop() override
    {
        if (!isRunning())
            return;
        m_stopped = true;
        signalGroup(SIGTERM);
        m_stopGrace.start(kStopGrace);
    }

    QString output() const override { return m_output.text(); }
    QStringList recentLines() const override { return m_output.lines(); }

private:
    void signalGroup(int signalNumber)
    {
        const qint64 pid = m_process.processId();
        if (pid <= 0)
            return;
        // The group, and the child itself in case it has not made its group yet.
        ::kill(-static_cast<pid_t>(pid), signalNumber);
        ::kill(static_cast<pid_t>(pid), signalNumber);
    }

    void readOutput()
    {
        const QString text = m_decoder.decode(m_process.readAll());
        if (text.isEmpty())
            return;
        m_output.append(text);
        emit outputReceived();
    }

    void timeLimitReached()
    {
        m_timedOut = true;
        signalGroup(SIGKILL);
    }

    void processEnded(int exitCode, QProcess::ExitStatus exitStatus)
    {
        readOutput();
        ProcessOutcome outcome;
        outcome.exitCode = exitCode;
        if (m_timedOut) {
            outcome.status = ProcessOutcome::Status::TimedOut;
            outcome.errorText = QStringLiteral("killed after %1 seconds without ending")
                                    .arg(std::chrono::duration<double>(*m_options.timeLimit).count());
        } else if (m_stopped) {
            outcome.status = ProcessOutcome::Status::Stopped;
            outcome.errorText = QStringLiteral("stopped");
        } else if (exitStatus == QProcess::CrashExit) {
            outcome.status = ProcessOutcome::Status::Crashed;
            outcome.errorText = QStringLiteral("crashed");
        }
        report(outcome);
    }

    void processFailed(QProcess::ProcessError error)
    {
        if (error != QProcess::FailedToStart)
            return; // crashes and the like end in processEnded
        ProcessOutcome outcome;
        outcome.status = ProcessOutcome::Status::FailedToStart;
        outcome.errorText = QStringLiteral("could not start: ") + m_process.errorString();
        report(outcome);
    }

    void report(ProcessOutcome outcome)
    {
        if (m_reported)
            return;
        m_reported = true;
        m_limit.stop();
        m_stopGrace.stop();
        outcome.output = m_output.text();
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
    }

    RunOptions m_options;
    QProcess m_process;
    QTimer m_limit;
    QTimer m_stopGrace;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    BoundedOutput m_output;
    bool m_timedOut = false;
    bool m_stopped = false;
    bool m_reported = false;
};

} // namespace

QString ProcessOutcome::endDescription() const
{
    return status == Status::Finished ? QString::number(exitCode) : errorText;
}

CommandLine CommandLine::userShellCommand(const QString &commandText, const QStringList &arguments)
{
    // "$0" names the command in the shell's own messages; "$@" expands to the
    // arguments, each as one quoted word.
    QStringList shellArguments{QStringLiteral("-c"), commandText + QStringLiteral(" \"$@\""),
                               QStringLiteral("rivadur")};
    shellArguments += arguments;
    return {QStringLiteral("/bin/sh"), shellArguments};
}

RunningCommand::~RunningCommand() = default;

ProcessRunner::~ProcessRunner() = default;

std::unique_ptr<RunningCommand> SystemProcessRunner::start(const CommandLine &command, const RunOptions &options)
{
    return std::make_unique<ChildProcessCommand>(command, options);
}

BoundedOutput::BoundedOutput(int maxChars, int maxLines) : m_maxChars(std::max(1, maxChars)), m_maxLines(maxLines) { }

void BoundedOutput::append(const QString &text)
{
    const QString shown = plain(text);
    m_text += shown;
    if (m_text.size() > m_maxChars) {
        m_text = m_text.right(m_maxChars);
        m_cut = true;
    }

    m_partialLine += shown;
    qsizetype lineEnd;
    while ((lineEnd = m_partialLine.indexOf(u'\n')) >= 0) {
        m_lines.append(m_partialLine.left(std::min<qsizetype>(lineEnd, m_maxChars)));
        m_partialLine.remove(0, lineEnd + 1);
    }
    if (m_partialLine.size() > m_maxChars)
        m_partialLine = m_partialLine.right(m_maxChars);
    while (m_lines.size() > m_maxLines)
        m_lines.removeFirst();
}

QString BoundedOutput::text() const
{
    return m_cut ? kCutMarker + m_text : m_text;
}

QString BoundedOutput::plain(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\t' || (c.category() != QChar::Other_Control))
            shown.append(c);
    }
    return shown;
}

} // namespace rv
