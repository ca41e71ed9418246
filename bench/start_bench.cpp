// Prints what a start of the program costs: its processor time until its
// sound devices are listed, and the time from the start to its receive
// window, to answering another start and to the sound device list, for one
// copy alone and for seven copies started at once (each with a home of its
// own). The machine's load is printed beside the figures. The program is
// the build tree's, run on the offscreen platform with --verbose, whose
// diagnostic lines tell each step.
#include "ProgramHome.h"
#include "prefs/PreferencesFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kLongestMs = 120000;

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// Milliseconds of processor time the process has used so far.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// One copy of the program and the times of its steps, in ms from its start (-1: not yet).
struct Copy {
    QTemporaryDir home;
    QProcess process;
    std::unique_ptr<QProcess> second;
    QByteArray errors;
    double windowMs = -1;
    double answeringMs = -1; // answers another start
    double listedMs = -1;    // its sound devices are listed
    double cpu = -1;

    void start(const QString &program)
    {
        rv::Settings settings;
        settings.general.noUpdateCheck = true;
        rv::PreferencesFile(home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs")).write(settings);
        process.setProcessEnvironment(programEnvironmentIn(home));
        process.start(program, {"--verbose"});
    }
    bool settled() const { return answeringMs >= 0 && listedMs >= 0; }

    // Reads what came; starts the second start once this copy listens for it.
    void look(const QString &program, double nowMs)
    {
        errors += process.readAllStandardError();
        if (windowMs < 0 && errors.contains("The receive window shows"))
            windowMs = nowMs;
        if (listedMs < 0 && errors.contains("Sound devices listed"))
            listedMs = nowMs;
        if (!second && errors.contains("Other starts with these settings are answered through")) {
            second = std::make_unique<QProcess>();
            second->setProcessEnvironment(process.processEnvironment());
            second->start(program, {});
        }
        if (second && answeringMs < 0 && second->state() == QProcess::NotRunning)
            answeringMs = nowMs;
        if (settled() && cpu < 0)
            cpu = cpuMs(process.processId());
    }
    void end()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(kLongestMs);
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void run(const QString &program, int copies)
{
    const QByteArray loadBefore = load();
    std::vector<std::unique_ptr<Copy>> started;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < copies; ++i) {
        started.push_back(std::make_unique<Copy>());
        started.back()->start(program);
    }
    auto allSettled = [&] {
        return std::all_of(started.begin(), started.end(), [](const auto &copy) { return copy->settled(); });
    };
    while (!allSettled() && clock.elapsed() < kLongestMs) {
        for (auto &copy : started) {
            copy->process.waitForReadyRead(5);
            if (copy->second)
                copy->second->waitForFinished(0);
            copy->look(program, double(clock.elapsed()));
        }
    }
    std::vector<double> window, answering, listed, cpu;
    for (size_t i = 0; i < started.size(); ++i) {
        Copy &copy = *started[i];
        std::printf("start copies=%d copy=%zu window_ms=%.0f answers_ms=%.0f devices_listed_ms=%.0f cpu_ms=%.0f\n",
                    copies, i + 1, copy.windowMs, copy.answeringMs, copy.listedMs, copy.cpu);
        window.push_back(copy.windowMs);
        answering.push_back(copy.answeringMs);
        listed.push_back(copy.listedMs);
        cpu.push_back(copy.cpu);
        copy.end();
    }
    std::printf("start copies=%d median window_ms=%.0f answers_ms=%.0f devices_listed_ms=%.0f cpu_ms=%.0f "
                "longest answers_ms=%.0f load_before=%s load_after=%s\n",
                copies, median(window), median(answering), median(listed), median(cpu),
                *std::max_element(answering.begin(), answering.end()), loadBefore.constData(), load().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RIVADUR_PROGRAM);
    run(program, 1);
    run(program, 7);
    return 0;
}
