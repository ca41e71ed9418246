// The map lines data file: parsed, drawn into the world raster and laid
// over a satellite picture at any positions.
#include "FuzzSupport.h"
#include "imaging/MapRaster.h"
#include "imaging/MapVectors.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    FuzzedDataProvider input(data, size);
    // The viewer's raster now and then; coarse ones keep most runs fast.
    const int cellsPerDegree =
        input.ConsumeIntegralInRange(0, 7) == 0 ? rv::MapRaster::kCellsPerDegree : input.ConsumeIntegralInRange(1, 3);
    std::vector<rv::SatellitePosition> positions(input.ConsumeIntegralInRange(0, 4));
    for (rv::SatellitePosition &position : positions) {
        position.latitude = input.ConsumeFloatingPoint<double>();
        position.longitude = input.ConsumeFloatingPoint<double>();
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    const rv::MapVectors map = rv::MapVectors::parse(QByteArrayView(text.data(), qsizetype(text.size())));
    for (const rv::MapLineObject &line : map.lines()) {
        for (qsizetype i = 0; i < line.numCoord(); ++i)
            if (!(std::abs(line.lon[size_t(i)]) <= 180.0 && std::abs(line.lat[size_t(i)]) <= 90.0))
                std::abort(); // a point off the globe was kept
    }
    const rv::MapRaster raster(map.lines(), cellsPerDegree);
    QImage picture(1810, int(2 * positions.size()), QImage::Format_Grayscale8);
    picture.fill(0);
    rv::paintMapOverlay(picture, raster, positions);
    return 0;
}
