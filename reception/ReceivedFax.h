#pragma once

#include "reception/Phasing.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

namespace rv {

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
};

} // namespace rv
