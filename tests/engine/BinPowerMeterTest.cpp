#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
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

// Blocks added in phase: a steady tone keeps its power over the window
// whatever its phase from block to block; noise averages down by the number
// of blocks; a tone in one block of three keeps a ninth of its power.
TEST(CoherentWindow, AddsBlocksInPhase)
{
    const double rate = 3675.0;
    const size_t block = 368;
    const std::vector<double> bins = {300.0, 675.0};
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    auto run = [&](const std::function<float(size_t n)> &signal) {
        dvd::BinPowerMeter meter(rate, bins, block);
        dvd::CoherentWindow window(rate, bins, block, 3);
        double sum = 0.0;
        for (size_t b = 0; b < 200; ++b) {
            std::vector<float> samples(block);
            for (size_t n = 0; n < block; ++n)
                samples[n] = signal(b * block + n);
            meter.push(samples.data(), block);
            window.push(meter.last());
            sum += b >= 3 ? window.powers()[0] : 0.0;
        }
        return sum / 197.0;
    };
    auto tone = [&](size_t n) { return static_cast<float>(std::cos(2.0 * M_PI * 300.0 * n / rate + 0.3)); };
    EXPECT_NEAR(run(tone), 0.25, 0.005);
    // White noise of unit variance: power 1 / block in a bin of one block.
    EXPECT_NEAR(run([&](size_t) { return noise(random); }) * block, 1.0 / 3.0, 0.08);
    EXPECT_NEAR(run([&](size_t n) { return (n / block) % 3 == 0 ? tone(n) : 0.0f; }), 0.25 / 9.0, 0.003);
}
