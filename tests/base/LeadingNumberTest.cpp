#include "base/LeadingNumber.h"
#include "base/Frequency.h"

#include <gtest/gtest.h>

#include <limits>

using rv::Exponent;
using rv::leadingNumber;

TEST(LeadingNumber, AnExponentIsReadOnlyWhenAskedForAndOnlyWhenWhole)
{
    const struct {
        const char *text;
        double plain;
        double withExponent;
    } cases[] = {
        {"1e30", 1.0, 1e30},
        {"2.5E-3 s", 2.5, 0.0025},
        {"-4e+2", -4.0, -400.0},
        {"7e", 7.0, 7.0},
        {"7e+", 7.0, 7.0},
        {"8.25ex", 8.25, 8.25},
        {"1e999", 1.0, std::numeric_limits<double>::infinity()},
        {"1e-999", 1.0, 0.0},
        {"e5", 0.0, 0.0},
        {" 12.9 kHz", 12.9, 12.9},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.plain) << c.text;
        EXPECT_DOUBLE_EQ(leadingNumber(c.text, Exponent::Read), c.withExponent) << c.text;
    }
}

TEST(Frequency, ADecimalCommaIsReadAsThePointAndOnlyPositiveNumbersAreFrequencies)
{
    const struct {
        const char *text;
        double kHz;
        std::optional<QString> argument;
    } cases[] = {
        {"7880,5", 7880.5, "7880.5"},
        {"7880.5", 7880.5, "7880.5"},
        {" 8080 kHz", 8080.0, "8080"},
        {"+4317,90", 4317.9, "4317.90"},
        {",5", 0.5, ".5"},
        {"7880,5,1", 7880.5, "7880.5"},
        {"", 0.0, std::nullopt},
        {"0,0", 0.0, std::nullopt},
        {"-7880,5", -7880.5, std::nullopt},
        {"--help", 0.0, std::nullopt},
        {"-f 8080", 0.0, std::nullopt},
        {"word", 0.0, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(rv::frequencyValue(c.text), c.kHz) << c.text;
        EXPECT_EQ(rv::positiveFrequencyText(c.text), c.argument) << c.text;
    }
    EXPECT_EQ(rv::positiveFrequencyText(QString(400, '9')), std::nullopt);
    // Elsewhere a comma ends a number.
    EXPECT_DOUBLE_EQ(leadingNumber("7880,5"), 7880.0);
}
