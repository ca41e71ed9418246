// Satellite pictures as the viewer opens them: a picture (damaged or cut as
// the input says) with a position trailer of any positions, placed over the
// shipped map lines.
#include "FuzzSupport.h"
#include "imaging/MapRaster.h"
#include "imaging/SatelliteImage.h"

#include <QBuffer>
#include <QImageWriter>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QByteArray pictureBytes(int height, const char *format)
{
    QImage picture(rv::kSatellitePictureWidth, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::fill_n(picture.scanLine(y), picture.width(), uchar(y * 37));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        std::abort();
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    static rv::WorldMap map(QStringLiteral(RIVADUR_SOURCE_DIR "/resources/stateline.txt"));
    FuzzedDataProvider input(data, size);
    const bool png = input.ConsumeBool();
    QByteArray picture = pictureBytes(input.ConsumeIntegralInRange(1, 16), png ? "png" : "jpeg");
    // Damage: some bytes of the picture changed, or its end cut off.
    for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n)
        picture[input.ConsumeIntegralInRange<qsizetype>(0, picture.size() - 1)] =
            char(input.ConsumeIntegral<uint8_t>());
    picture.truncate(input.ConsumeIntegralInRange<qsizetype>(0, picture.size()));
    std::vector<rv::SatellitePosition> track(input.ConsumeIntegralInRange(0, 24));
    for (rv::SatellitePosition &p : track) {
        p.distance = input.ConsumeIntegral<uint32_t>();
        p.elevation = input.ConsumeFloatingPoint<double>();
        p.latitude = input.ConsumeFloatingPoint<double>();
        p.longitude = input.ConsumeFloatingPoint<double>();
        p.height = input.ConsumeIntegral<uint32_t>();
        p.timestamp = input.ConsumeIntegral<uint32_t>();
    }
    const double startTime = input.ConsumeFloatingPoint<double>();
    const QByteArray file = picture + rv::positionTrailerBytes(startTime, track, uint32_t(picture.size()));
    const QString path = fuzz::scratchFile(png ? QStringLiteral("pass.png") : QStringLiteral("pass.jpg"), file);

    const rv::SatelliteImageOpening opening = rv::openSatelliteImage(path, map);
    if (opening.image.has_value() == !opening.error.isEmpty())
        std::abort(); // neither an image nor a reason, or both
    return 0;
}
