#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "BinPowerMeter.h"

// A block fed in uneven stretches measures what it would in one piece: the
// power at the tone's bin, nothing at the others, and the mean.
TEST(BinPowerMeter, MeasuresEachBinOverABlockFedInAnyStretches)
{
    const double rate = 3675.0;
    const size_t block = 367;
    std::vector<std::complex<float>> tone(block);
    std::vector<float> keyed(block);
    for (size_t n = 0; n < block; ++n) {
        double t = static_cast<double>(n) / rate;
        tone[n] = std::polar(0.5f, static_cast<float>(-2.0 * M_PI * 1450.0 * t));
        keyed[n] = 0.25f + 0.5f * static_cast<float>(std::cos(2.0 * M_PI * 450.0 * t));
    }
    for (size_t piece : {block, size_t{1}, size_t{13}, size_t{200}}) {
        dvd::BinPowerMeter complexMeter(rate, {-1450.0, -1600.0, 300.0}, block);
        dvd::BinPowerMeter realMeter(rate, {450.0, 300.0}, block);
        for (size_t i = 0; i < block;) {
            size_t n = std::min(piece, block - i);
            EXPECT_FALSE(complexMeter.blockDone());
            size_t offered = i + n == block ? n + 5 : n; // more than the block holds, at its end
            EXPECT_EQ(complexMeter.push(tone.data() + i, offered), n) << "stops at the block's end";
            realMeter.push(keyed.data() + i, n);
            i += n;
        }
        ASSERT_TRUE(complexMeter.blockDone() && realMeter.blockDone()) << piece;
        EXPECT_NEAR(complexMeter.last().power[0], 0.25, 1e-3) << piece;
        EXPECT_LT(complexMeter.last().power[1], 1e-3) << piece;
        EXPECT_LT(complexMeter.last().power[2], 1e-3) << piece;
        EXPECT_NEAR(complexMeter.last().meanPower, 0.25, 1e-3) << piece;
        EXPECT_NEAR(realMeter.last().power[0], 0.0625, 1e-3) << piece; // (0.5 / 2)^2
        EXPECT_LT(realMeter.last().power[1], 1e-3) << piece;
        EXPECT_NEAR(realMeter.last().mean, 0.25, 2e-3) << piece;
    }
}
