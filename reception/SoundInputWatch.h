#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

namespace rv {

// The state of the sound input as the engine reports it (GetSoundInputState).
enum class SoundInputState : int64_t {
    Idle = 0,      // none started, or the stream chosen
    Opening = 1,   // being opened
    Capturing = 2, // samples arrive
    Stalled = 3,   // the sound system has not answered for a few seconds
    Lost = 4,      // it could not be opened, or went away
    Stuck = 5,     // stuck inside the sound library while its sound server answers; left behind
};

// Keeps the chosen sound input recording: from the engine's reports it
// notices an input that is lost (its sound server ended or restarted, its
// device was unplugged) or stuck (its capture left behind inside the sound
// library while the server answers) and has it taken up again, after 1 s and
// then after pauses that double up to 10 s, until it records; an input whose
// sound system does not answer is waited for, since it records again by
// itself when it answers. Each change is told once, for the log, and while
// there is trouble the window title says so. The stored choice is never
// touched.
class SoundInputWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{10000};

    // What one report asks for.
    struct Step {
        bool restart = false; // take the input up again now
        QString logLine;      // a change to log, when there is one
    };

    // A fresh choice of input: the trouble of the one before is forgotten.
    void reset();
    // The engine's report on the input `name`.
    Step step(SoundInputState state, const QString &name);
    // For the window title while there is trouble; empty when there is none.
    QString titleText() const;
    // The input is lost and is being taken up again.
    bool takingUpAgain() const { return m_trouble == Trouble::Lost; }
    // The name of the input being taken up again; empty when none is lost.
    QString lostInput() const { return takingUpAgain() ? m_name : QString(); }

    // Tests put a clock of their own.
    void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

private:
    enum class Trouble { None, Stalled, Lost };
    Step lost(const QString &name, const QString &why);
    Step stalled(const QString &name);
    Step recording(const QString &name);

    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
    Trouble m_trouble = Trouble::None;
    QString m_name;
    std::chrono::milliseconds m_pause{kFirstRetry};
    Clock::time_point m_retryAt;
};

} // namespace rv
