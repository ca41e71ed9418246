#pragma once

#include "reception/Phasing.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

namespace rv {

// Whether the picture being received holds a fax: only a picture that began
// with a start signal does. Start pressed and Free Run begin a picture without
// one, holding whatever the input brings; when a start signal then arrives,
// the engine ends that picture and begins the fax. A picture without a start
// signal is not saved automatically when it ends; the fax is, whole. A
// picture that filled the bitmap is saved whatever began it (Start, Free Run,
// satellite reception): reception goes on into the next one, and an
// unattended station keeps every stretch of it.
class PictureOrigin {
public:
    // The engine reported a start signal: its picture is a fax.
    void startSignalSeen() { m_startSignal = true; }
    // Start was pressed: a new picture begins without a start signal.
    void begunWithoutStartSignal() { m_startSignal = false; }
    // The picture has ended, `full` when it filled the bitmap; whether it is
    // worth saving. The next one holds no fax until its start signal is seen.
    bool endedWorthSaving(bool full) { return std::exchange(m_startSignal, false) || full; }

private:
    bool m_startSignal = false;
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
    double startTime = 0.0;      // start of the current fax, seconds since 1904-01-01 UTC
    double previousFinish = 0.0; // when the picture before it finished, the same
    PictureOrigin origin;

    // When the picture in the buffers began: its own start where one was
    // seen (its start signal, Start, the engine's report), else the finish of
    // the picture before, which reception went on from; 0 when neither is known.
    double pictureStart() const { return std::max(startTime, previousFinish); }
};

} // namespace rv
