/*
 * Reduces the engine's input reports to a trouble state of none, stalled or lost, plus a retry
 * clock. step routes each report to recording, stalled or lost, which may ask for a restart and
 * give one log line when the trouble changes. reset clears both, so a fresh choice does not
 * inherit an older input's pauses.
 */
#include "reception/SoundInputWatch.h"

#include <algorithm>

namespace rv {

void SoundInputWatch::reset()
{
    m_trouble = Trouble::None;
    m_pause = kFirstRetry;
}

SoundInputWatch::Step SoundInputWatch::step(SoundInputState state, const QString &name)
{
    switch (state) {
    case SoundInputState::Capturing:
        return recording(name);
    case SoundInputState::Stalled:
        return stalled(name);
    case SoundInputState::Lost:
        return lost(name, QStringLiteral("is lost (its device went away or its sound server ended)"));
    case SoundInputState::Stuck:
        return lost(name,
                    QStringLiteral("is stuck in the sound library while its sound server answers; its "
                                   "capture is left behind"));
    case SoundInputState::Idle:
        // A start that the engine refused leaves nothing started: the input
        // is still lost, and is tried again.
        return m_trouble == Trouble::Lost ? lost(name, {}) : Step{};
    // Opening leaves the trouble and the retry time as they are.
    case SoundInputState::Opening:
        break;
    }
    return {};
}

// `why` is told when the input becomes lost.
SoundInputWatch::Step SoundInputWatch::lost(const QString &name, const QString &why)
{
    Step step;
    const Clock::time_point now = m_clock();
    if (m_trouble != Trouble::Lost) {
        m_trouble = Trouble::Lost;
        m_name = name;
        m_pause = kFirstRetry;
        // The first lost report only logs and schedules a retry one pause ahead; restarts come
        // from later reports once that time has passed.
        m_retryAt = now + m_pause;
        step.logLine = QStringLiteral("The sound input \"%1\" %2; it is started again until it records").arg(name, why);
    } else if (now >= m_retryAt) {
        step.restart = true;
        // The pauses double up to the cap: 1, 2, 4 and 8 s, then 10 s each time.
        m_pause = std::min(m_pause * 2, kLongestRetry);
        m_retryAt = now + m_pause;
    }
    return step;
}

SoundInputWatch::Step SoundInputWatch::stalled(const QString &name)
{
    // Repeated stalls stay silent. A stall after a loss ends the retries, and a later loss starts
    // again from the first pause.
    if (m_trouble == Trouble::Stalled)
        return {};
    m_trouble = Trouble::Stalled;
    m_name = name;
    return {false,
            QStringLiteral("The sound input \"%1\" does not answer; it records again when its sound system "
                           "answers")
                .arg(name)};
}

SoundInputWatch::Step SoundInputWatch::recording(const QString &name)
{
    if (m_trouble == Trouble::None)
        return {};
    reset();
    return {false, QStringLiteral("The sound input \"%1\" records again").arg(name)};
}

QString SoundInputWatch::titleText() const
{
    switch (m_trouble) {
    case Trouble::Lost:
        return QStringLiteral("Sound input \"%1\" lost, trying again").arg(m_name);
    case Trouble::Stalled:
        return QStringLiteral("Sound input \"%1\" not answering").arg(m_name);
    case Trouble::None:
        break;
    }
    return {};
}

} // namespace rv
