// Picture files opened by the image editor and the satellite viewer: any
// bytes give a picture or a message that names the file, never both missing;
// a picture the editor opens takes its keys and is drawn.
#include "FuzzSupport.h"
#include "imaging/ImageEditDocument.h"
#include "imaging/ImageEditKeys.h"
#include "imaging/PictureFile.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {
// Larger pictures are opened but not drawn, so that a run stays fast.
constexpr qint64 kMostDrawnPixels = 1 << 22;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    FuzzedDataProvider input(data, size);
    // The first byte chooses the reader, as the file's extension does.
    const bool png = input.ConsumeBool();
    std::vector<int> keys(input.ConsumeIntegralInRange(0, 8));
    for (int &key : keys)
        key = rv::kEditKeys[input.ConsumeIntegralInRange<size_t>(0, rv::kEditKeys.size() - 1)].key;
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const rv::PictureReading reading = rv::readPicture(bytes, png ? "png" : "jpeg", "picture");
    if (reading.picture.isNull() && !reading.problem.contains(QLatin1String("\"picture\"")))
        std::abort(); // no picture and no message that names the file

    rv::ImageEditOpening opening =
        rv::ImageEditDocument::open(fuzz::scratchFile(png ? QStringLiteral("p.png") : QStringLiteral("p.jpg"), bytes));
    if (opening.document.has_value() == !opening.error.isEmpty())
        std::abort(); // neither a document nor a reason, or both
    if (!opening.document)
        return 0;
    rv::ImageEditDocument &document = *opening.document;
    for (int key : keys)
        document.pressKey(key, input.ConsumeBool() ? Qt::ShiftModifier | Qt::ControlModifier : Qt::NoModifier);
    document.setRotation(input.ConsumeIntegralInRange(0, 3));
    document.labels();
    if (qint64(document.original().width()) * document.original().height() <= kMostDrawnPixels)
        document.picture();
    return 0;
}
