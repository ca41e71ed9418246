/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt event loop. The handler writes the signal
 * number into a socket pair, and a QSocketNotifier on the other end calls readSignal, which runs
 * the callback. Optionally, a detached watch thread receives the same number and then expects a 0
 * byte announcing that the quit began. It ends the process by that signal if the 0 byte does not
 * come within kStartBound, if a second signal comes, or if the process is still alive after
 * kQuitBound.
 */
#include "app/QuitSignals.h"

#include "base/Log.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rv {

namespace {

// The handler writes each caught signal's number to [0], and the notifier reads it from [1].
int signalSockets[2] = {-1, -1};
// The watch's pipe: a signal's number, then 0 once its quit has begun. Never
// closed, since the watch may read it until the process ends.
int watchPipe[2] = {-1, -1};
// Write end of the watch's pipe, or -1 until the watch exists; atomic because the signal handler
// reads it.
std::atomic<int> watchInput{-1};
// The caught signals have positive numbers, so a 0 byte never looks like a signal.
constexpr char kQuitBegun = 0;

void onQuitSignal(int signal)
{
    // Only write() is called here, since it may be used inside a signal handler.
    const char byte = char(signal);
    [[maybe_unused]] ssize_t written = ::write(signalSockets[0], &byte, 1);
    if (const int watch = watchInput.load(); watch >= 0)
        written = ::write(watch, &byte, 1);
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// The next byte of the watch's pipe within `limit`; nothing when the time ran out.
std::optional<char> nextWatchByte(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{watchPipe[0], POLLIN, 0};
        // The remaining time is recomputed on each round, so a retry after EINTR does not extend
        // the wait; a negative remainder becomes 0.
        const int result = ::poll(&ready, 1, int(std::max<int64_t>(left.count(), 0)));
        if (result == 0)
            return std::nullopt;
        char byte = 0;
        if (result > 0 && ::read(watchPipe[0], &byte, 1) == 1)
            return byte;
        if (errno != EINTR && errno != EAGAIN)
            return std::nullopt;
    }
}

// Restoring the default action and raising the signal again ends the process by that signal; _exit
// covers a raise that returns.
[[noreturn]] void endBySignal(int signal, const char *why)
{
    qCWarning(lcApp).noquote() << QStringLiteral("Quit signal %1: %2; the program ends now").arg(signal).arg(why);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    ::_exit(128 + signal);
}

void watchQuits()
{
    std::optional<char> signal;
    // Waits past timeouts and stray 0 bytes until a signal number arrives.
    while (!(signal = nextWatchByte(std::chrono::hours(24))) || *signal == kQuitBegun) { }
    // For example, after SIGINT the watch reads 2, then needs the 0 from readSignal within
    // kStartBound.
    std::optional<char> next = nextWatchByte(QuitSignals::kStartBound);
    if (!next)
        endBySignal(*signal, "the start-up did not let the quit begin");
    if (*next != kQuitBegun)
        endBySignal(*signal, "a second signal came");
    next = nextWatchByte(QuitSignals::kQuitBound);
    endBySignal(*signal, next ? "a second signal came" : "the quit did not end in time");
}

} // namespace

void QuitSignals::catchSignals()
{
    if (signalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        throw std::runtime_error("cannot create the quit signal sockets");
    setHandler(onQuitSignal);
}

void QuitSignals::endHangingQuits()
{
    if (watchPipe[0] >= 0)
        return;
    if (::pipe2(watchPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the quit watch's pipe");
    std::thread(watchQuits).detach();
    watchInput = watchPipe[1];
}

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    catchSignals();
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
}

QuitSignals::~QuitSignals()
{
    // Default handlers come back before the sockets close, so a late signal does not write to a
    // closed descriptor. Resetting to -1 lets catchSignals create new sockets.
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void QuitSignals::readSignal()
{
    char byte = 0;
    [[maybe_unused]] ssize_t done = ::read(signalSockets[1], &byte, 1);
    // The watch is told the quit has begun before the callback starts it.
    if (const int watch = watchInput.load(); watch >= 0)
        done = ::write(watch, &kQuitBegun, 1);
    m_onSignal();
}

} // namespace rv
