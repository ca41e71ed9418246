/*
 * Checks the pure parsing helpers: converting kHz to whole hertz, formatting hertz as eleven
 * digits, and `parseSdrDxReport`. That parser turns a datagram's bytes into a report with a kind
 * (StreamRate, ReceiverCount, SatellitePosition, Other or Rejected) and its value. The cases are
 * table-driven, and each out-of-range value is expected to come back as Rejected rather than
 * clamped.
 */
#include "receivers/Hertz.h"
#include "receivers/SdrDxReport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rv;

TEST(Hertz, TruncationSnapsFloatingPointNoiseFirst)
{
    // In double arithmetic, 16408.1 × 1000.0 comes out just below 16408100, so plain truncation
    // would give 16408099. The next line expects `truncatedHertz` to snap that noise away before
    // truncating.
    EXPECT_EQ(16408.1 * 1000.0 < 16408100.0, true) << "the product falls a hair short";
    EXPECT_EQ(truncatedHertz(16408.1), 16408100);
    EXPECT_EQ(truncatedHertz(8680.1), 8680100);
    EXPECT_EQ(truncatedHertz(14100.0), 14100000);
    // 14099.9999 kHz is 14099999.9 Hz, a tenth of a hertz short, and it is not snapped. So the
    // snapping window is narrower than 0.1 Hz.
    EXPECT_EQ(truncatedHertz(14099.9999), 14099999) << "a real fraction of a Hz is still truncated";
    EXPECT_EQ(truncatedHertz(0.0004), 0);
    // NaN becomes 0, and 1e30 kHz is capped at 10^15 Hz instead of overflowing.
    EXPECT_EQ(truncatedHertz(std::nan("")), 0);
    EXPECT_EQ(truncatedHertz(1e30), 1'000'000'000'000'000);
}

TEST(Hertz, RoundingAndElevenDigits)
{
    EXPECT_EQ(roundedHertz(8680.1), 8680100);
    // Rounding takes the same 14099999.9 Hz that truncation leaves at 14099999 up to 14100000.
    EXPECT_EQ(roundedHertz(14099.9999), 14100000);
    EXPECT_EQ(elevenDigitHertz(14100000), "00014100000");
    EXPECT_EQ(elevenDigitHertz(0), "00000000000");
    // Negative hertz print as eleven zeros, not with a minus sign.
    EXPECT_EQ(elevenDigitHertz(-5), "00000000000");
}

TEST(SdrDxReport, StreamRateAndReceiverCountAreRangeChecked)
{
    using Kind = SdrDxReport::Kind;
    // `whole` is compared only for kinds other than Rejected. The explicit 17- and 11-byte
    // QByteArrays keep a trailing NUL, which the parser must accept. The table pins stream rates
    // to 2000–384000 with the fraction truncated, and receiver counts to 0–99. It also pins
    // 5000-digit values, which must be rejected rather than overflow.
    struct Case {
        QByteArray text;
        Kind kind;
        int64_t whole;
    } cases[] = {
        {QByteArray("streamrate:48000\0", 17), Kind::StreamRate, 48000},
        {"streamrate:96000.9", Kind::StreamRate, 96000},
        {"streamrate:2000", Kind::StreamRate, 2000},
        {"streamrate:384000", Kind::StreamRate, 384000},
        {"streamrate:1999", Kind::Rejected, 0},
        {"streamrate:384001", Kind::Rejected, 0},
        {"streamrate:", Kind::Rejected, 0},
        {"streamrate:-48000", Kind::Rejected, 0},
        {QByteArray("vrxcount:3\0", 11), Kind::ReceiverCount, 3},
        {"vrxcount:0", Kind::ReceiverCount, 0},
        {"vrxcount:99", Kind::ReceiverCount, 99},
        {"vrxcount:100", Kind::Rejected, 0},
        {"vrxcount:-1", Kind::Rejected, 0},
        {"vrxcount:4000000000", Kind::Rejected, 0},
        {"vrxcount:" + QByteArray(5000, '9'), Kind::Rejected, 0},
        {"vrxcount:-" + QByteArray(5000, '9'), Kind::Rejected, 0},
        {"streamrate:" + QByteArray(5000, '9'), Kind::Rejected, 0},
        {"streamrat", Kind::Other, 0},
        {"hello", Kind::Other, 0},
        {"", Kind::Other, 0},
    };
    for (const Case &c : cases) {
        const SdrDxReport report = parseSdrDxReport(c.text);
        EXPECT_EQ(report.kind, c.kind) << c.text.constData();
        if (c.kind != Kind::Rejected) {
            EXPECT_EQ(report.whole, c.whole) << c.text.constData();
        }
    }
}

TEST(SdrDxReport, SatellitePositionFieldsAreReadFromTheirColumns)
{
    //                      1     7     13     20      28    34
    const QByteArray text("satdistkm:001234 045.5 -33.25 151.125 850.9 1700000000\0", 56);
    const SdrDxReport report = parseSdrDxReport(text);
    ASSERT_EQ(report.kind, SdrDxReport::Kind::SatellitePosition);
    // The height field 850.9 is read as 850, so that column is truncated to a whole number.
    EXPECT_EQ(report.position, (SatellitePosition{1234, 45.5, -33.25, 151.125, 850, 1700000000}));

    const SdrDxReport empty = parseSdrDxReport("satdistkm:");
    ASSERT_EQ(empty.kind, SdrDxReport::Kind::SatellitePosition);
    EXPECT_EQ(empty.position, (SatellitePosition{0, 0, 0, 0, 0, 0})) << "no fields hand on six zeros";

    // Fields here are padded with extra blanks and the time stamp is short (17), yet each value
    // still lands in its own field.
    const SdrDxReport blanks = parseSdrDxReport("satdistkm:  1234  45.5  -33.2 151.125  850  17");
    ASSERT_EQ(blanks.kind, SdrDxReport::Kind::SatellitePosition);
    EXPECT_EQ(blanks.position, (SatellitePosition{1234, 45.5, -33.2, 151.125, 850, 17}))
        << "blanks padding a field stay within it";
}

TEST(SdrDxReport, SatellitePositionOutOfRangeIsRejected)
{
    // Each line breaks exactly one range: negative distance, elevation above 90, latitude below
    // −90, longitude outside −180 to 360, negative height, or a negative or overflowing time
    // stamp.
    const char *bad[] = {
        "satdistkm:-00012 045.5 -33.25 151.125 850.9 17",  // negative range
        "satdistkm:001234 095.5 -33.25 151.125 850.9 17",  // elevation above 90
        "satdistkm:001234 045.5 -93.25 151.125 850.9 17",  // latitude below -90
        "satdistkm:001234 045.5 -33.25 361.125 850.9 17",  // longitude above 360
        "satdistkm:001234 045.5 -33.25 -181.12 850.9 17",  // longitude below -180
        "satdistkm:001234 045.5 -33.25 151.125 -850. 17",  // negative height
        "satdistkm:001234 045.5 -33.25 151.125 850.9 -17", // negative time stamp
        "satdistkm:001234 045.5 -33.25 151.125 850.9 99999999999999999999999",
    };
    for (const char *text : bad)
        EXPECT_EQ(parseSdrDxReport(text).kind, SdrDxReport::Kind::Rejected) << text;
    // A time stamp of 5000 nines must be rejected, not overflow into some other number.
    const QByteArray endlessTimeStamp = "satdistkm:001234 045.5 -33.25 151.125 850.9 " + QByteArray(5000, '9');
    EXPECT_EQ(parseSdrDxReport(endlessTimeStamp).kind, SdrDxReport::Kind::Rejected);
}
