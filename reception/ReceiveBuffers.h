#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace rv {

// The blocks that the decoding engine writes from its own threads: the raw
// line buffer and the decode bitmap, with the two spectrum blocks beside
// them. They are made once, on first use, and live until the process ends:
// the engine may write into them at any time, so a receive window that is
// closed and made again reuses them instead of handing the engine new ones.
class ReceiveBuffers {
public:
    static constexpr std::size_t kRawLineBytes = 10'000'000; // one grey byte a sample
    static constexpr int kLineSamples = 1810;                // samples of one nominal line
    static constexpr std::size_t kSpectrumPoints = 4096;     // doubles of each spectrum block
    static constexpr int kBitmapWidth = 1810;
    static constexpr int kBitmapHeight = 4000;
    static constexpr int kBitmapPixelBytes = 4; // 0xffRRGGBB
    static constexpr int kBitmapRowBytes = kBitmapWidth * kBitmapPixelBytes;

    // The blocks of this process.
    static ReceiveBuffers &process();

    std::span<uint8_t> rawLines() { return {m_rawLines.get(), kRawLineBytes}; }
    std::span<double> spectrum() { return {m_spectrum.get(), kSpectrumPoints}; }
    std::span<double> spectrumAverage() { return {m_spectrumAverage.get(), kSpectrumPoints}; }

    // The first row of the decode bitmap, as the engine is told it.
    uint8_t *bitmapFirstRow() { return m_bitmap.get(); }
    // A view of the decode bitmap that shares its pixels. Read it through
    // const access only: a write would detach a private copy.
    QImage bitmapView();

private:
    ReceiveBuffers();

    struct FreeBlock {
        void operator()(void *block) const;
    };
    template <typename T> using Block = std::unique_ptr<T[], FreeBlock>;
    template <typename T> static Block<T> zeroedBlock(std::size_t count);

    Block<uint8_t> m_rawLines;
    Block<double> m_spectrum;
    Block<double> m_spectrumAverage;
    Block<uint8_t> m_bitmap;
};

} // namespace rv
