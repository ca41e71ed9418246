#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace rv {

// Turns SIGTERM, SIGINT and SIGHUP (the terminal or session that started the
// program has closed) into a normal quit: the signal handler only writes
// a byte to a socket pair, and `onSignal` runs from the event loop.
// One instance per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // How long a quit that a signal began may take before the process is
    // ended as the signal would end it without a handler.
    static constexpr std::chrono::seconds kQuitBound{15};
    // How long a signal may wait for its quit to begin: a start-up that
    // waits on something outside the program keeps the event loop from it.
    static constexpr std::chrono::seconds kStartBound{60};

    explicit QuitSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    ~QuitSignals() override;

    // Catches the signals from now on, before the application object exists:
    // a signal that comes during start-up is handled once the event loop can.
    static void catchSignals();
    // From the first quit signal on, a thread of its own watches the quit:
    // one that has not begun within kStartBound, or has not ended within
    // kQuitBound after it began, or a second signal, ends the process. For
    // the program itself, not for tests that quit and go on.
    static void endHangingQuits();

private:
    void readSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace rv
