#include "base/ProcessRunner.h"

#include "base/ProcessFamily.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

namespace rv {

namespace {

// How long a stopped command may take to end before it is killed.
constexpr std::chrono::milliseconds kStopGrace{2000};
// How often the processes a command left behind are looked for once its own
// process has ended: soon at first, then less and less often, since each look
// reads the whole process table.
constexpr std::chrono::milliseconds kFirstLeftoverPoll{50};
constexpr std::chrono::milliseconds kLongestLeftoverPoll{1000};
// How long the destructor keeps killing what a command started.
constexpr std::chrono::milliseconds kKillPatience{1000};
// How long the destructor waits for a killed command to be reaped.
constexpr int kReapMilliseconds = 1000;

const QString kCutMarker = QStringLiteral("[...]\n");

// A command run as a child process leading a process group of its own,
// carrying a tag of its own in its environment and a marker among its open
// files, so that a stop, the time
// limit and the destructor reach every process it started (ProcessFamily).
// The command counts as running, and its outcome waits, until all of them
// have ended: the child's own exit code and status are what it reports.
class ChildProcessCommand final : public RunningCommand {
public:
    ChildProcessCommand(const CommandLine &command, const RunOptions &options)
        : m_options(options), m_output(options.maxOutputChars, options.maxRecentLines)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ProcessFamily::kTagVariable, m_family.tag());
        m_process.setProcessEnvironment(environment);
        // The child leads a group of its own, so one signal reaches every
        // process the command starts (a shell's children, a pipeline), and
        // hands the family's marker down to all of them.
        m_process.setChildProcessModifier([this] { m_family.enterInChild(); });
        connect(&m_process, &QProcess::readyRead, this, &ChildProcessCommand::readOutput);
        connect(&m_process, &QProcess::finished, this, &ChildProcessCommand::processEnded);
        connect(&m_process, &QProcess::errorOccurred, this, &ChildProcessCommand::processFailed);
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            killEverything();
        });
        m_stopGrace.setSingleShot(true);
        connect(&m_stopGrace, &QTimer::timeout, this, &ChildProcessCommand::killEverything);
        connect(&m_leftovers, &QTimer::timeout, this, [this] {
            checkLeftovers();
            m_leftovers.setInterval(std::min(2 * m_leftovers.intervalAsDuration(), kLongestLeftoverPoll));
        });

        m_process.start(command.program, command.arguments);
        m_process.closeWriteChannel();
        m_family.setGroup(m_process.processId());
        if (options.timeLimit && m_process.state() != QProcess::NotRunning)
            m_limit.start(*options.timeLimit);
    }

    ~ChildProcessCommand() override
    {
        m_process.disconnect(this);
        if (!m_reported)
            m_family.killAll(kKillPatience);
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(kReapMilliseconds);
    }

    // Until finished() is delivered, so that the two never disagree.
    bool isRunning() const override { return !m_finishedDelivered; }

    void stop() override
    {
        if (m_reported)
            return;
        m_stopped = true;
        m_family.signalAll(SIGTERM);
        lookForLeftoversSoon();
        // Whatever becomes of the child meanwhile, everything left gets the kill.
        m_stopGrace.start(kStopGrace);
    }

    QString output() const override { return m_output.text(); }
    QStringList recentLines() const override { return m_output.lines(); }

private:
    void readOutput()
    {
        const QString text = m_decoder.decode(m_process.readAll());
        if (text.isEmpty())
            return;
        m_output.append(text);
        emit outputReceived();
    }

    void lookForLeftoversSoon()
    {
        m_leftovers.setInterval(kFirstLeftoverPoll);
        m_leftovers.start();
    }

    // From now on every look kills whatever it finds.
    void killEverything()
    {
        m_killDue = true;
        m_family.signalAll(SIGKILL);
        lookForLeftoversSoon();
    }

    void processEnded(int exitCode, QProcess::ExitStatus exitStatus)
    {
        readOutput();
        m_exitCode = exitCode;
        m_crashed = exitStatus == QProcess::CrashExit;
        m_childEnded = true;
        checkLeftovers();
        lookForLeftoversSoon();
    }

    // Kills what is left when a kill is due, and reports the end once the
    // child has ended and nothing is left. Nothing must be seen twice in a
    // row: a process caught in the middle of starting a program may show
    // neither its group nor its tag for that moment.
    void checkLeftovers()
    {
        const bool anyLeft = m_killDue ? m_family.signalAll(SIGKILL) : !m_family.members().empty();
        const bool confirmed = m_seenNothingLeft;
        m_seenNothingLeft = m_childEnded && !anyLeft;
        if (m_seenNothingLeft && confirmed)
            reportEnd();
    }

    void reportEnd()
    {
        ProcessOutcome outcome;
        outcome.exitCode = m_exitCode;
        if (m_timedOut) {
            outcome.status = ProcessOutcome::Status::TimedOut;
            outcome.errorText = QStringLiteral("killed after %1 seconds without ending")
                                    .arg(std::chrono::duration<double>(*m_options.timeLimit).count());
        } else if (m_stopped) {
            outcome.status = ProcessOutcome::Status::Stopped;
            outcome.errorText = QStringLiteral("stopped");
        } else if (m_crashed) {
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
        m_leftovers.stop();
        outcome.output = m_output.text();
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                m_finishedDelivered = true;
                emit finished(outcome);
            },
            Qt::QueuedConnection);
    }

    RunOptions m_options;
    ProcessFamily m_family;
    QProcess m_process;
    QTimer m_limit;
    QTimer m_stopGrace;
    QTimer m_leftovers;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    BoundedOutput m_output;
    int m_exitCode = 0;
    bool m_crashed = false;
    bool m_childEnded = false;
    bool m_seenNothingLeft = false;
    bool m_timedOut = false;
    bool m_stopped = false;
    bool m_killDue = false;
    bool m_reported = false;
    bool m_finishedDelivered = false;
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
    QString text = commandText;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    QStringList shellArguments{QStringLiteral("-c"), text + QStringLiteral(" \"$@\""), QStringLiteral("rivadur")};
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
