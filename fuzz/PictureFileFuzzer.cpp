// Picture files opened by the image editor and the satellite viewer: any
// bytes give a picture or a message that names the file, never both missing.
#include "FuzzSupport.h"
#include "imaging/PictureFile.h"

#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    if (size < 1)
        return 0;
    // The first byte chooses the reader, as the file's extension does.
    const QByteArray format = data[0] & 1 ? "png" : "jpeg";
    const rv::PictureReading reading = rv::readPicture(fuzz::bytesOf(data + 1, size - 1), format, "picture");
    if (reading.picture.isNull() && !reading.problem.contains(QLatin1String("\"picture\"")))
        std::abort(); // no picture and no message that names the file
    return 0;
}
