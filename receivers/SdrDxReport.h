#pragma once

#include "receivers/SatellitePosition.h"

#include <QByteArray>

#include <cstdint>

namespace rv {

// One message received from SdrDx or the sdrUNO plug-in, parsed and checked.
struct SdrDxReport {
    enum class Kind {
        StreamRate,        // "streamrate:" samples per second, 2000..384000
        ReceiverCount,     // "vrxcount:" virtual receivers, 0..99
        SatellitePosition, // "satdistkm:" six fields at fixed columns
        Rejected,          // a known report whose values are out of range
        Other,             // anything else
    };

    Kind kind = Kind::Other;
    double number = 0.0; // the number as read, for the rate and the count
    int64_t whole = 0;   // that number truncated toward zero
    SatellitePosition position;
};

inline constexpr int64_t kMinStreamRate = 2000;
inline constexpr int64_t kMaxStreamRate = 384000;
inline constexpr int64_t kMaxVirtualReceivers = 99;

// Parses the whole datagram (a trailing NUL included when the sender sends one).
SdrDxReport parseSdrDxReport(const QByteArray &text);

} // namespace rv
