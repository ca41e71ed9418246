#include "reception/ReceptionPolling.h"

#include "divedovodorodo.h"
#include "reception/DecodingEngine.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace rv {

namespace {
using TextBlock = std::array<char, DVD_TEXT_BLOCK>;
} // namespace

double ReceptionPolling::toDateSeconds(int64_t engineTime)
{
    return engineTime == 0 ? 0.0 : double(engineTime) + kUnixToDateSeconds;
}

QString ReceptionPolling::faxMessage()
{
    TextBlock text{};
    Engine().GetFaxMessage(text.data());
    text.back() = 0;
    return QString::fromUtf8(text.data());
}

bool ReceptionPolling::announcesStart(const QString &faxMsg)
{
    return faxMsg.startsWith(QLatin1String("Start"));
}

double ReceptionPolling::finishedFaxTime()
{
    TextBlock unused{};
    return toDateSeconds(Engine().GetFaxSavedReadyTime(unused.data()));
}

double ReceptionPolling::newStartTime()
{
    TextBlock unused{};
    return toDateSeconds(Engine().GetFaxStartTime(unused.data()));
}

double ReceptionPolling::nowDateSeconds()
{
    return double(QDateTime::currentSecsSinceEpoch()) + kUnixToDateSeconds;
}

int64_t ReceptionPolling::spectrumPoints(int64_t canvasWidth)
{
    return std::clamp<int64_t>(canvasWidth, 0, kSpectrumBlockPoints);
}

void ReceptionPolling::fetchSpectrum(int64_t canvasWidth, double *current, double *average)
{
    const int64_t points = spectrumPoints(canvasWidth);
    Engine().GetFaxSpectrum(points, 800, 2600, -120, 0, current);
    for (int64_t i = 0; i < points; ++i)
        average[i] = kSpectrumNew * current[i] + kSpectrumKept * average[i];
}

} // namespace rv
