#pragma once

#include "reception/Phasing.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

namespace rv {

// Whether the picture being received holds a fax. Free Run begins a picture
// without any start, and it holds whatever the input brings; switched off
// again, it leaves that picture behind, still running, and when a later start
// ends it, it is not saved. A picture with a start seen (a start tone or the
// Start button) is always a fax.
class PictureOrigin {
public:
    // A start was seen: the picture now being received is a fax.
    void startSeen()
    {
        m_started = true;
        m_freeRun = false;
        m_leftBehind = false;
    }
    // The Free Run switch was set on or off.
    void freeRunSwitched(bool on)
    {
        if (on) {
            m_freeRun = m_freeRun || !m_started;
            m_leftBehind = false;
        } else if (m_freeRun) {
            m_leftBehind = true;
        }
    }
    // The picture has ended; whether it is worth saving. The next picture
    // begins by Free Run when it is on.
    bool endedWorthSaving(bool freeRunOn)
    {
        const bool worth = !m_leftBehind;
        m_started = false;
        m_freeRun = freeRunOn;
        m_leftBehind = false;
        return worth;
    }

private:
    bool m_started = false;    // a start was seen for the picture
    bool m_freeRun = false;    // Free Run began the picture
    bool m_leftBehind = false; // and was switched off since
};

// The fax being received as the receive window follows it: the decode bitmap
// the engine paints into and the raw line buffer it writes (views of
// process-lifetime blocks, null and empty until the window opens; read the
// bitmap through const access only), what the last status tick polled, the
// phase offset sent with the fax settings, its phasing and its start.
struct ReceivedFax {
    QImage picture;
    std::span<uint8_t> rawLines;
    int64_t lineCount = 0; // lines the engine has decoded so far
    QString message;       // the engine's status text
    int64_t offset = 0;    // horizontal phase offset, pixels of the 1810-pixel line
    PhasingCounters phasing;
    double startTime = 0.0; // start of the current fax, seconds since 1904-01-01 UTC
    PictureOrigin origin;
};

} // namespace rv
