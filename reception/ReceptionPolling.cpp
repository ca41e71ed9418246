/*
 * Turns engine polls into the program's date seconds and keeps the spectrum blocks current. Every
 * function is static; the caller owns the blocks it passes in.
 */
#include "reception/ReceptionPolling.h"

#include "reception/EngineClient.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace rv {

double ReceptionPolling::toDateSeconds(int64_t engineTime)
{
    // Zero stays zero, so "nothing reported" survives the conversion. For example, 1000000000
    // becomes 3082844800.
    return engineTime == 0 ? 0.0 : double(engineTime) + kUnixToDateSeconds;
}

bool ReceptionPolling::announcesStart(const QString &statusText)
{
    return statusText.startsWith(QLatin1String("Start"));
}

double ReceptionPolling::finishedFaxTime(EngineClient &engine)
{
    return toDateSeconds(engine.getFaxSavedReadyTime());
}

ReceptionPolling::PictureStart ReceptionPolling::newStart(EngineClient &engine)
{
    const EngineClient::FaxStart start = engine.getFaxStartTime();
    // Only a start reported as begun by "start signal" counts as a fax.
    return {toDateSeconds(start.time), start.begunBy == QLatin1String("start signal")};
}

double ReceptionPolling::nowDateSeconds()
{
    return double(QDateTime::currentSecsSinceEpoch()) + kUnixToDateSeconds;
}

int64_t ReceptionPolling::spectrumPoints(int64_t canvasWidth)
{
    // A negative width asks for no points, and a width of 5000 asks for 4096.
    return std::clamp<int64_t>(canvasWidth, 0, kSpectrumBlockPoints);
}

bool ReceptionPolling::fetchSpectrum(EngineClient &engine, int64_t canvasWidth, double *current, double *average)
{
    const int64_t points = spectrumPoints(canvasWidth);
    // A refused request leaves the block as it was: the same frame again.
    std::vector<double> fresh(current, current + points);
    // The request writes into the copy, so comparing it with `current` is how a missing frame
    // shows up.
    engine.getFaxSpectrum(points, 800, 2600, -120, 0, fresh.data());
    if (std::equal(fresh.begin(), fresh.end(), current))
        return false;
    std::copy(fresh.begin(), fresh.end(), current);
    for (int64_t i = 0; i < points; ++i)
        average[i] = kSpectrumNew * current[i] + kSpectrumKept * average[i];
    return true;
}

} // namespace rv
