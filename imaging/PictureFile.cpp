#include "imaging/PictureFile.h"

#include "base/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace rv {

namespace {

// A pass of libjpeg over a JPEG's data, which notes where the data runs out.
struct JpegScan {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf failed{};
    JOCTET end[2] = {0xFF, JPEG_EOI};
    bool whole = false;  // the pass reached the picture's last row
    bool ranOut = false; // the data ended before the picture did
    bool progressive = false;
    JDIMENSION rowsWhenRanOut = 0; // rows of the pass's output complete then
};

JpegScan &scanOf(void *clientData)
{
    return *static_cast<JpegScan *>(clientData);
}

[[noreturn]] void stopScan(j_common_ptr info)
{
    std::longjmp(scanOf(info->client_data).failed, 1);
}

void keepQuiet(j_common_ptr, int) { }

void nothingToDo(j_decompress_ptr) { }

// Past the end of the data: notes how far the picture got and ends it the
// way the decoders do, with an end marker.
boolean endOfData(j_decompress_ptr info)
{
    JpegScan &scan = scanOf(info->client_data);
    if (!scan.ranOut) {
        scan.ranOut = true;
        scan.rowsWhenRanOut = info->output_scanline;
    }
    info->src->next_input_byte = scan.end;
    info->src->bytes_in_buffer = sizeof scan.end;
    return TRUE;
}

void skipData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    while (size_t(count) > info->src->bytes_in_buffer) {
        count -= long(info->src->bytes_in_buffer);
        endOfData(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= size_t(count);
}

// Decodes the picture at an eighth of its size, which follows all of its
// data quickly. Holds no object that a failure's jump would skip.
void decodeToTheEnd(JpegScan &scan, const QByteArray &bytes)
{
    if (setjmp(scan.failed) != 0)
        return;
    scan.source.next_input_byte = reinterpret_cast<const JOCTET *>(bytes.constData());
    scan.source.bytes_in_buffer = size_t(bytes.size());
    scan.source.init_source = nothingToDo;
    scan.source.fill_input_buffer = endOfData;
    scan.source.skip_input_data = skipData;
    scan.source.resync_to_restart = jpeg_resync_to_restart;
    scan.source.term_source = nothingToDo;
    scan.info.src = &scan.source;
    jpeg_read_header(&scan.info, TRUE);
    scan.progressive = jpeg_has_multiple_scans(&scan.info);
    scan.info.scale_num = 1;
    scan.info.scale_denom = 8;
    scan.info.dct_method = JDCT_IFAST;
    scan.info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&scan.info);
    JSAMPARRAY row =
        (*scan.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&scan.info), JPOOL_IMAGE,
                                       scan.info.output_width * JDIMENSION(scan.info.output_components), 1);
    while (scan.info.output_scanline < scan.info.output_height)
        jpeg_read_scanlines(&scan.info, row, 1);
    scan.whole = true;
}

// How many of a JPEG's rows its data holds: `height` when all is there, -1
// for a progressive one that is cut off (its rows all lack detail then).
int64_t jpegRowsPresent(const QByteArray &bytes, int64_t height)
{
    JpegScan scan;
    scan.info.err = jpeg_std_error(&scan.errors);
    scan.errors.error_exit = stopScan;
    scan.errors.emit_message = keepQuiet; // a cut-off file warns, which is expected here
    scan.info.client_data = &scan;
    jpeg_create_decompress(&scan.info);
    decodeToTheEnd(scan, bytes);
    const JDIMENSION scaledHeight = std::max<JDIMENSION>(1, scan.info.output_height);
    jpeg_destroy_decompress(&scan.info);
    if (!scan.whole || !scan.ranOut)
        return height; // the reader, not this pass, judges a file that fails otherwise
    if (scan.progressive)
        return -1;
    return std::min<int64_t>(height, int64_t(scan.rowsWhenRanOut) * height / int64_t(scaledHeight));
}

// Whether the picture is larger than Qt is allowed to hold (QImageReader's
// allocation limit), as the reader judges it: at 32 bits a pixel whatever
// fewer the file's format holds (a greyscale or two-colour PNG), more only for
// a deeper format.
bool beyondAllocationLimit(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const int64_t bytes = int64_t(size.width()) * size.height() * std::max(bits, 32) / 8;
    return QImageReader::allocationLimit() > 0 && bytes > int64_t(QImageReader::allocationLimit()) * 1024 * 1024;
}

} // namespace

PictureReading readPicture(const QByteArray &bytes, const QByteArray &format, const QString &fileName)
{
    const QString kind = format == "png" ? QStringLiteral("PNG") : QStringLiteral("JPEG");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid())
        return {{},
                QStringLiteral("The file \"%1\" holds no %2 picture that can be read (%3 bytes).")
                    .arg(fileName, kind)
                    .arg(bytes.size())};
    if (beyondAllocationLimit(size, reader.imageFormat()))
        return {{},
                QStringLiteral("The picture \"%1\" is too large to open: %2 × %3 pixels.")
                    .arg(fileName)
                    .arg(size.width())
                    .arg(size.height())};
    QImage picture = reader.read();
    if (picture.isNull())
        return {{},
                QStringLiteral("The picture \"%1\" is damaged or cut off and cannot be read (%2).")
                    .arg(fileName, reader.errorString())};
    if (format != "jpeg")
        return {picture, QString()};
    const int64_t rows = jpegRowsPresent(bytes, picture.height());
    if (rows < 0)
        return {picture,
                QStringLiteral("The picture \"%1\" is cut off: part of its data is missing, so it is shown "
                               "with less detail than it was saved with.")
                    .arg(fileName)};
    if (rows < picture.height())
        return {picture,
                QStringLiteral("The picture \"%1\" is cut off at row %2 of %3: the rows below are missing "
                               "and show grey.")
                    .arg(fileName)
                    .arg(rows)
                    .arg(picture.height())};
    return {picture, QString()};
}

PictureReading readPictureFile(const QString &path, const QByteArray &format)
{
    if (const std::optional<QString> refusal = refusalToRead(path))
        return {{}, *refusal};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The picture \"%1\" cannot be opened: %2.").arg(path, file.errorString())};
    if (file.size() > kMaxPictureFileBytes)
        return {{}, QStringLiteral("The picture \"%1\" is too large to open (%2 bytes).").arg(path).arg(file.size())};
    return readPicture(file.readAll(), format, path);
}

} // namespace rv
