#pragma once

#include <QImage>

#include <cstdint>
#include <memory>

namespace rv {

// The blocks that the decoding engine writes and the receive window reads:
// the decode bitmap, the raw line buffer and the two spectrum blocks. They are
// made once per process and never freed or moved, because the engine's
// threads keep writing into them after a receive window has closed; a later
// receive window reuses them and does not hand them to the engine again.
class ReceiveBuffers {
public:
    static constexpr int kColumns = 1810;
    static constexpr int kRows = 4000;
    static constexpr int kPixelBytes = 4;
    static constexpr int64_t kRawBytes = 10'000'000;
    static constexpr int kSpectrumPoints = 4096;
    // Paper white, in the pixel layout of the bitmap (0xAARRGGBB words).
    static constexpr uint32_t kBackground = 0xFFFFFFFFu;

    // The process's buffers, made at the first call.
    static ReceiveBuffers &instance();

    uint8_t *rawLines() { return m_raw.get(); }
    const uint8_t *rawLines() const { return m_raw.get(); }
    double *spectrum() { return m_spectrum.get(); }
    double *spectrumAverage() { return m_spectrumAverage.get(); }
    void clearSpectrumAverage();

    uchar *bitmapFirstRow() { return reinterpret_cast<uchar *>(m_bitmap.get()); }
    static constexpr int64_t bitmapRowBytes() { return int64_t(kColumns) * kPixelBytes; }
    // A read-only view of the bitmap that shares its pixels: no copy is made,
    // and anything that would write through it detaches into its own copy,
    // never into the engine's block.
    QImage bitmapView() const;

    // Starts the engine's decoding thread on the raw line buffer. Only the
    // first call of the process reaches the engine; returns whether it did.
    bool startDecodingOnce();
    // Hands the bitmap (first row, row bytes, pixel bytes) to the engine.
    // Only the first call of the process reaches the engine.
    bool handBitmapOnce();

private:
    ReceiveBuffers();

    std::unique_ptr<uint8_t[]> m_raw;
    std::unique_ptr<double[]> m_spectrum;
    std::unique_ptr<double[]> m_spectrumAverage;
    std::unique_ptr<uint32_t[]> m_bitmap;
    bool m_decodingStarted = false;
    bool m_bitmapHanded = false;
};

} // namespace rv
