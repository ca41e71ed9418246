// Prints how long a quit that the user asks for takes on an idle program:
// the program (its application object with the real decoding engine and an
// empty home of its own) starts, idles for a second once start-up settled,
// and gets Ctrl+Q in its receive window; the figure runs from the key to the
// end of its process. Each of the runs (5 per desktop, or as many as the
// first argument says) is a process of its own, on three desktops: without a
// session bus; with a desktop portal that keeps the program awake and
// answers at once; with one that never answers the release of that hold.
// The machine's load is printed beside the figures.
#include "FakeBusServices.h"
#include "ProgramHome.h"
#include "QuietDialogs.h"
#include "app/App.h"
#include "base/ThreadsAtExit.h"
#include "prefs/PreferencesFile.h"
#include "receive/ReceiveWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr char kChildOption[] = "--quit-once";
constexpr int kIdleMs = 1000;

qint64 monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The program: starts, idles, prints the time of the key on standard output and quits.
int runProgramOnce(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    QuietDialogs dialogs; // start-up's boxes are answered at once
    rv::App app(argc, argv);
    app.openStep();
    QTimer::singleShot(kIdleMs, &app, [&app] {
        std::printf("%lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        QTest::keyClick(&app.receiveWindow(), Qt::Key_Q, Qt::ControlModifier);
    });
    return app.exec();
}

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// One run in a process of its own on the session bus at `busAddress` (none
// when empty); the quit's milliseconds, or -1.
double quitMilliseconds(const QString &program, const QString &busAddress)
{
    QTemporaryDir home;
    QProcessEnvironment environment = programEnvironmentIn(home);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress.isEmpty() ? "unix:path=/nonexistent/bus" : busAddress);
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    rv::Settings settings;
    settings.general.noUpdateCheck = true;
    rv::PreferencesFile(home.filePath(".config/rivadur/KVS ZO Rivadur Evu Prefs")).write(settings);

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program, {kChildOption});
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return -1;
    const qint64 ended = monotonicNs();
    const qint64 asked = run.readAllStandardOutput().trimmed().toLongLong();
    return asked > 0 ? double(ended - asked) / 1e6 : -1;
}

// A desktop portal that takes the program's hold on the session at once and
// answers the hold's release at once, or never.
void servePortal(FakeBusServices &desktop, bool answersRelease)
{
    desktop.serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                  [answersRelease](const QDBusMessage &call, const QDBusConnection &) {
                      if (call.member() == "Inhibit")
                          return call.createReply(
                              QVariant::fromValue(QDBusObjectPath("/org/freedesktop/portal/desktop/request/held")));
                      return answersRelease ? call.createReply() : QDBusMessage();
                  });
}

void printRuns(const char *desktop, int runs, const QString &busAddress)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = quitMilliseconds(QCoreApplication::applicationFilePath(), busAddress);
        std::printf("quit desktop=%s run=%d quit_ms=%.0f load=%s\n", desktop, i + 1, ms, load().constData());
        std::fflush(stdout);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("quit desktop=%s runs=%d median_ms=%.0f longest_ms=%.0f\n", desktop, runs, times[times.size() / 2],
                times.back());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildOption) == 0)
        return runProgramOnce(argc, argv);
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    printRuns("no-bus", runs, {});
    for (const bool answersRelease : {true, false}) {
        PrivateBus bus;
        FakeBusServices desktop(bus.address);
        servePortal(desktop, answersRelease);
        printRuns(answersRelease ? "portal" : "portal-never-answers-release", runs, bus.address);
    }
    return 0;
}
