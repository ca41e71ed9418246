#pragma once

#include <QObject>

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
    explicit QuitSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    ~QuitSignals() override;

    // Catches the signals from now on, before the application object exists:
    // a signal that comes during start-up is handled once the event loop can.
    static void catchSignals();

private:
    void readSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace rv
