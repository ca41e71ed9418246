/*
 * Two file-scope flags, shared by the whole process, let each setup call reach the shared Engine()
 * at most once. A flag is set only after its engine call returns, so a call that throws is retried
 * next time.
 */
#include "reception/EngineHandover.h"

#include "reception/DecodingEngine.h"

namespace rv {

namespace {
bool decodingStarted = false;
bool bitmapHanded = false;
} // namespace

bool EngineHandover::startDecodingOnce(uint8_t *rawLineBuffer)
{
    if (decodingStarted)
        return false;
    Engine().CreateFaxBackgroundThread(rawLineBuffer);
    decodingStarted = true;
    return true;
}

bool EngineHandover::handBitmapOnce(uint8_t *firstRow, int64_t rowBytes, int64_t pixelBytes)
{
    if (bitmapHanded)
        return false;
    Engine().SetFaxBitmap(firstRow, rowBytes, pixelBytes);
    bitmapHanded = true;
    return true;
}

} // namespace rv
