/*
 * Checks the leading-number readers. leadingNumber reads the longest decimal number at the start
 * of the text, reading an exponent only when given Exponent::Read. leadingInteger and
 * truncatedToInt64 turn such a value into an int64_t that is clamped to its range. The frequency
 * helpers read a decimal comma as the point. Each test is a table of texts and expected values,
 * and every failure is tagged with the text that caused it.
 */
#include "base/LeadingNumber.h"
#include "base/Frequency.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>
#include <limits>

using rv::Exponent;
using rv::leadingInteger;
using rv::leadingNumber;
using rv::truncatedToInt64;

// "7e" and "7e+" have no exponent digits, so the mantissa alone is read. "1e999" overflows to
// infinity and "1e-999" underflows to zero, and neither is refused. "e5" has no leading digit, so
// it reads 0 either way.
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
    // Without Exponent::Read, the read stops at the 'e' in every case, so "1e30" gives 1.
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.plain) << c.text;
        EXPECT_DOUBLE_EQ(leadingNumber(c.text, Exponent::Read), c.withExponent) << c.text;
    }
}

// Leading blanks are skipped ("  17 18" gives 17), and a sign alone or text with no digits gives
// 0. "1e5" gives 1 because the exponent is off by default. Leading zeros are read as decimal, so
// "00014100000" gives 14100000.
TEST(LeadingNumber, ReadsTheLongestLeadingDecimalNumber)
{
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"48000", 48000},  {"48000.75\0", 48000.75},
        {"-12.5x", -12.5}, {"+3;", 3},
        {"  17 18", 17},   {"abc", 0},
        {"", 0},           {"-", 0},
        {".5", 0.5},       {"12.", 12},
        {"1e5", 1},        {"00014100000", 14100000},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

// Exact EXPECT_EQ is used because the expected values are infinities and zero. The sign carries
// over to the infinity. Thousands of leading zeros still give 3, and a fraction that is too small
// underflows to 0.
TEST(LeadingNumber, ANumberTooLargeForADoubleIsInfiniteNeverZero)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const QByteArray nines(5000, '9');
    struct Case {
        const char *what;
        QByteArray text;
        double value;
    } cases[] = {
        {"thousands of digits", nines, infinity},
        {"negative", "-" + nines + ".5", -infinity},
        {"a long fraction of a large number", "1" + QByteArray(400, '0') + "." + nines, infinity},
        {"leading zeros", QByteArray(5000, '0') + "3", 3},
        {"too small", "0." + QByteArray(400, '0') + "1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.value) << c.what;
    // A value past the int64 range saturates at its maximum instead of wrapping.
    EXPECT_EQ(leadingInteger(nines), std::numeric_limits<int64_t>::max());
}

TEST(LeadingNumber, IntegersTruncateTowardZeroAndNeverOverflow)
{
    // Truncation goes toward zero: -7.9 gives -7, not -8.
    EXPECT_EQ(leadingInteger("-7.9"), -7);
    EXPECT_EQ(leadingInteger("7.9"), 7);
    EXPECT_EQ(leadingInteger("99999999999999999999999"), std::numeric_limits<int64_t>::max());
    // NaN maps to 0, and -1e300 clamps to the int64 minimum.
    EXPECT_EQ(truncatedToInt64(std::nan("")), 0);
    EXPECT_EQ(truncatedToInt64(-1e300), std::numeric_limits<int64_t>::min());
}

// frequencyValue reads "7880,5" as 7880.5. positiveFrequencyText returns the text with the comma
// made a point, only for values above zero. For example, "+4317,90" becomes "4317.90": the plus
// sign is dropped and the trailing zero is kept. In "7880,5,1" the second comma ends the number.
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
    // Four hundred nines exceed the range of a double, and this text is refused as well.
    EXPECT_EQ(rv::positiveFrequencyText(QString(400, '9')), std::nullopt);
    // Elsewhere a comma ends a number.
    EXPECT_DOUBLE_EQ(leadingNumber("7880,5"), 7880.0);
}
