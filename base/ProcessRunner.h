#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;
class QTimer;

namespace rv {

// How a command ended. A command that could not start, crashed, was killed at
// its time limit or was stopped never counts as a success, whatever its exit
// code would have read.
struct ProcessOutcome {
    enum class Status { Finished, FailedToStart, Crashed, TimedOut, Stopped };

    Status status = Status::Finished;
    int exitCode = 0;  // meaningful for Finished only
    QString output;    // standard output and error together, plain text, bounded
    QString errorText; // why it failed, for every status but Finished

    bool succeeded() const { return status == Status::Finished && exitCode == 0; }
    // The exit code as decimal text, or what stood in the way of one.
    QString endDescription() const;
};

// A program and its arguments, each argument one word for the program: nothing
// in them is read by a shell unless the program is one.
struct CommandLine {
    QString program;
    QStringList arguments;

    // The user's own command text run by the shell as written (it may carry
    // arguments, pipes and redirections), with `arguments` handed to it as
    // separate positional words after its last one ("$@"). Data such as a
    // frequency read from a file therefore arrives as one argument and is
    // never read as shell code. White space and line breaks at the end of the
    // text are dropped, so that the arguments stay on its last line.
    static CommandLine userShellCommand(const QString &commandText, const QStringList &arguments);
};

struct RunOptions {
    // Killed, with every process it started, once this has passed.
    std::optional<std::chrono::milliseconds> timeLimit;
    // Output beyond this many characters is cut: the newest are kept.
    int maxOutputChars = 4000;
    // Complete lines kept for recentLines(): the newest are kept.
    int maxRecentLines = 500;
};

// One started command. It runs while this object lives: destroying it kills
// the command and everything it started, so a command never outlives its
// owner. A command has ended only when every process it started has ended,
// background children included; finished() then carries the outcome of the
// command's own process. finished() is always delivered from the event loop,
// never from within the call that started the command.
class RunningCommand : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RunningCommand() override;

    // Whether the command or anything it started still runs.
    virtual bool isRunning() const = 0;
    // Ends the command: a polite request to every process it started first,
    // then a kill of whatever is left, whichever of them ended meanwhile.
    virtual void stop() = 0;
    // The output so far, bounded as the run options say.
    virtual QString output() const = 0;
    // The newest complete lines of output, oldest first.
    virtual QStringList recentLines() const = 0;

signals:
    // New output arrived.
    void outputReceived();
    void finished(const rv::ProcessOutcome &outcome);
};

// The program's one way to run external commands (the tuning command, the
// KiwiSDR script). Tests put a double of their own in its place.
class ProcessRunner {
public:
    virtual ~ProcessRunner();
    virtual std::unique_ptr<RunningCommand> start(const CommandLine &command, const RunOptions &options) = 0;
};

// Runs commands as child processes, each in a process group of its own, with
// a tag of its own in its environment and a marker among its open files
// (ProcessFamily), so that a time limit, a stop or the owner's end reaches
// whatever the command started, even a process that left the group and the
// session, cleared its environment and outlived its parent.
class SystemProcessRunner final : public ProcessRunner {
public:
    std::unique_ptr<RunningCommand> start(const CommandLine &command, const RunOptions &options) override;
};

// Keeps the newest `maxChars` characters of a growing text and the newest
// complete lines; a line longer than `maxChars` is cut to its end.
class BoundedOutput {
public:
    BoundedOutput(int maxChars, int maxLines);
    void append(const QString &text);
    QString text() const;
    QStringList lines() const { return m_lines; }
    // Text as shown to the user: control characters other than line feed and
    // tab are removed.
    static QString plain(const QString &text);

private:
    int m_maxChars;
    int m_maxLines;
    QString m_text;
    bool m_cut = false;
    QString m_partialLine;
    QStringList m_lines;
};

} // namespace rv
