#include "reception/ReceiveBuffers.h"

#include "reception/DecodingEngine.h"

#include <algorithm>

namespace rv {

ReceiveBuffers &ReceiveBuffers::instance()
{
    static ReceiveBuffers buffers;
    return buffers;
}

ReceiveBuffers::ReceiveBuffers()
    : m_raw(new uint8_t[kRawBytes]())
    , m_spectrum(new double[kSpectrumPoints]())
    , m_spectrumAverage(new double[kSpectrumPoints]())
    , m_bitmap(new uint32_t[size_t(kColumns) * kRows])
{
    std::fill_n(m_bitmap.get(), size_t(kColumns) * kRows, kBackground);
}

void ReceiveBuffers::clearSpectrumAverage()
{
    std::fill_n(m_spectrumAverage.get(), kSpectrumPoints, 0.0);
}

QImage ReceiveBuffers::bitmapView() const
{
    const auto *pixels = reinterpret_cast<const uchar *>(m_bitmap.get());
    return QImage(pixels, kColumns, kRows, bitmapRowBytes(), QImage::Format_RGB32);
}

bool ReceiveBuffers::startDecodingOnce()
{
    if (m_decodingStarted)
        return false;
    Engine().CreateFaxBackgroundThread(m_raw.get());
    m_decodingStarted = true;
    return true;
}

bool ReceiveBuffers::handBitmapOnce()
{
    if (m_bitmapHanded)
        return false;
    Engine().SetFaxBitmap(m_bitmap.get(), bitmapRowBytes(), kPixelBytes);
    m_bitmapHanded = true;
    return true;
}

} // namespace rv
