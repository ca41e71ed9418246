// The measure the tests and the benchmark take of a received picture against
// its source.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineSession.h"
#include "FaxSynth.h"

namespace {

constexpr int kColumns = faxsynth::EngineSession::kColumns;
constexpr int kPhasingLines = 50;

// A received fax of the source: phasing lines (white over the first 5% of
// each line), then the picture, every column the line's grey around the
// column's centre moved `offset` columns later, blurred over a few columns as
// a demodulator blurs it.
faxsynth::ReceivedFax received(const faxsynth::Picture &source, double offset)
{
    constexpr int kTaps = 40; // either side
    constexpr double kTapColumns = 0.1;
    constexpr double kBlurColumns = 1.0; // standard deviation
    auto sent = [&](int64_t row, double column) -> double {
        const double at = column - kColumns * std::floor(column / kColumns);
        if (row < kPhasingLines)
            return at < 0.05 * kColumns ? 255.0 : 0.0;
        return source.at(static_cast<int>(at * source.width / kColumns), static_cast<int>(row - kPhasingLines));
    };
    faxsynth::ReceivedFax fax;
    fax.lineCount = kPhasingLines + source.height;
    fax.grey.resize(static_cast<size_t>(fax.lineCount) * kColumns);
    for (int64_t row = 0; row < fax.lineCount; ++row)
        for (int column = 0; column < kColumns; ++column) {
            double sum = 0.0, weights = 0.0;
            for (int k = -kTaps; k <= kTaps; ++k) {
                const double weight = std::exp(-0.5 * std::pow(k * kTapColumns / kBlurColumns, 2));
                sum += weight * sent(row, column + 0.5 - offset + k * kTapColumns);
                weights += weight;
            }
            fax.grey[static_cast<size_t>(row) * kColumns + static_cast<size_t>(column)] =
                static_cast<uint8_t>(std::lround(sum / weights));
        }
    return fax;
}

} // namespace

// A received picture scores best where it was sent, whatever the width of
// its pixels: an IOC 288 picture's span two columns, and one column of the
// two rated a picture half a column off above one where it was sent.
TEST(PictureAlignment, RatesAPictureBestWhereItWasSent)
{
    for (int width : {1810, 905}) {
        const faxsynth::Picture source = faxsynth::testChart(width, 60);
        const faxsynth::Alignment sent = faxsynth::alignWithSource(received(source, 0.0), source, kPhasingLines);
        EXPECT_EQ(sent.pulseColumn, 0) << width;
        EXPECT_EQ(sent.firstPictureRow, kPhasingLines) << width;
        for (double offset : {-0.5, -0.25, 0.25, 0.5}) {
            const faxsynth::Alignment off = faxsynth::alignWithSource(received(source, offset), source, kPhasingLines);
            EXPECT_LT(off.correlation, sent.correlation) << width << " pixels, " << offset << " columns off";
        }
    }
}
