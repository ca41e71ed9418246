// What the receiver programs send: the SdrDx / sdrUNO UDP reports and the
// ELAD program's TCP replies (in pieces as they arrive), then a tuning
// request that the replies shape.
#include "FuzzSupport.h"
#include "receivers/ELadFdmSw2Link.h"
#include "receivers/Hertz.h"
#include "receivers/SdrDxReport.h"
#include "receivers/SdrDxUdpLink.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    FuzzedDataProvider input(data, size);
    const double kHz = input.ConsumeFloatingPoint<double>();
    const QByteArray report = QByteArray::fromStdString(input.ConsumeRandomLengthString(256));

    const rv::SdrDxReport parsed = rv::parseSdrDxReport(report);
    if (parsed.kind == rv::SdrDxReport::Kind::StreamRate &&
        (parsed.whole < rv::kMinStreamRate || parsed.whole > rv::kMaxStreamRate))
        std::abort();
    if (parsed.kind == rv::SdrDxReport::Kind::SatellitePosition &&
        !(std::abs(parsed.position.latitude) <= 90 && std::abs(parsed.position.elevation) <= 90))
        std::abort();
    rv::SdrDxUdpLink udpLink([] { return QHostAddress(QHostAddress::LocalHost); });
    udpLink.packetReceived(report);

    rv::ELadFdmSw2Link elad; // never started: nothing is queued or sent
    while (input.remaining_bytes() > 0)
        elad.readReplyText(QByteArray::fromStdString(input.ConsumeRandomLengthString(512)));
    elad.tune(kHz);
    rv::elevenDigitHertz(rv::roundedHertz(kHz));
    return 0;
}
