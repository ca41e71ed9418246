#pragma once

#include <cstdint>

namespace rv {

// Hands the process-lifetime receive buffers to the engine. The engine's
// decoding thread and its bitmap are set up once per process: a receive
// window opened again later finds them in place and must not start a second
// thread or hand the bitmap over again.
class EngineHandover {
public:
    // Starts the engine's decoding on the raw line buffer; returns whether
    // this call reached the engine (only the first of the process does).
    static bool startDecodingOnce(uint8_t *rawLineBuffer);
    // Hands the decode bitmap (first row, row bytes, pixel bytes) to the
    // engine; only the first call of the process reaches it.
    static bool handBitmapOnce(uint8_t *firstRow, int64_t rowBytes, int64_t pixelBytes);
};

} // namespace rv
