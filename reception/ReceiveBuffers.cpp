#include "reception/ReceiveBuffers.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace rv {

void ReceiveBuffers::FreeBlock::operator()(void *block) const
{
    std::free(block);
}

// Zero-filled from the system, so untouched pages cost no memory.
template <typename T> ReceiveBuffers::Block<T> ReceiveBuffers::zeroedBlock(std::size_t count)
{
    void *block = std::calloc(count, sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return Block<T>(static_cast<T *>(block));
}

// Never destroyed: the engine's threads may still write while the process exits.
ReceiveBuffers &ReceiveBuffers::process()
{
    static auto *buffers = new ReceiveBuffers;
    return *buffers;
}

// The bitmap starts as opaque white paper.
ReceiveBuffers::ReceiveBuffers()
    : m_rawLines(zeroedBlock<uint8_t>(kRawLineBytes)), m_spectrum(zeroedBlock<double>(kSpectrumPoints)),
      m_spectrumAverage(zeroedBlock<double>(kSpectrumPoints)),
      m_bitmap(zeroedBlock<uint8_t>(std::size_t(kBitmapRowBytes) * kBitmapHeight))
{
    auto *pixels = reinterpret_cast<uint32_t *>(m_bitmap.get());
    std::fill_n(pixels, std::size_t(kBitmapWidth) * kBitmapHeight, 0xffffffffu);
}

QImage ReceiveBuffers::bitmapView()
{
    return QImage(m_bitmap.get(), kBitmapWidth, kBitmapHeight, kBitmapRowBytes, QImage::Format_RGB32);
}

} // namespace rv
