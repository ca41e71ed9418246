/*
 * Parses one SdrDx text message by its prefix. Stream-rate and receiver-count messages give their
 * leading number, truncated toward zero and range-checked. A satellite message gives six numbers
 * read from fixed columns. A report whose values fail a check comes back as Rejected, and an
 * unknown prefix as Other.
 */
#include "receivers/SdrDxReport.h"

#include "base/LeadingNumber.h"

#include <array>
#include <cmath>

namespace rv {

namespace {
using Kind = SdrDxReport::Kind;

constexpr QByteArrayView kStreamRatePrefix = "streamrate:";
constexpr QByteArrayView kReceiverCountPrefix = "vrxcount:";
constexpr QByteArrayView kSatellitePrefix = "satdistkm:";

// Columns (from 0) and widths of the six fields of a position report; the
// time stamp runs to the end of the text.
struct Field {
    qsizetype column;
    qsizetype width;
};
// The fields span columns 0–5, 6–11, 12–18, 19–26 and 27–32, and the time stamp runs from column
// 33; a width of -1 means "to the end".
constexpr std::array<Field, 6> kPositionFields{{{0, 6}, {6, 6}, {12, 7}, {19, 8}, {27, 6}, {33, -1}}};

double fieldValue(QByteArrayView rest, Field field)
{
    // A field starting past the end of the text reads as 0, which then takes part in the range
    // checks like any other value.
    if (field.column >= rest.size())
        return 0.0;
    QByteArrayView text = rest.sliced(field.column);
    if (field.width >= 0 && field.width < text.size())
        text.truncate(field.width);
    return leadingNumber(text);
}

bool within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// A count that converts to its unsigned or signed 64-bit field without overflow.
bool isCount(double value, double limit)
{
    return std::isfinite(value) && value >= 0 && value < limit;
}

SdrDxReport numberReport(Kind kind, QByteArrayView rest, int64_t low, int64_t high)
{
    SdrDxReport report;
    report.number = leadingNumber(rest);
    report.whole = truncatedToInt64(report.number);
    // The range is checked on the truncated value: 2000.9 gives 2000 and is accepted, 1999.9 gives
    // 1999 and is rejected. An infinite number is refused by the isfinite check.
    const bool inRange = std::isfinite(report.number) && report.whole >= low && report.whole <= high;
    report.kind = inRange ? kind : Kind::Rejected;
    return report;
}

SdrDxReport positionReport(QByteArrayView rest)
{
    std::array<double, 6> v{};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = fieldValue(rest, kPositionFields[i]);
    // The limits are exclusive, so 2^63 or 2^64 itself is refused, keeping the conversions below
    // within range.
    constexpr double kInt64Limit = 9223372036854775808.0;   // 2^63
    constexpr double kUInt64Limit = 18446744073709551616.0; // 2^64
    // Longitudes are accepted both as -180..180 and as 0..360 degrees east.
    const bool valid = isCount(v[0], kInt64Limit) && within(v[1], -90, 90) && within(v[2], -90, 90) &&
        within(v[3], -180, 360) && isCount(v[4], kInt64Limit) && isCount(v[5], kUInt64Limit);
    SdrDxReport report;
    if (!valid) {
        report.kind = Kind::Rejected;
        return report;
    }
    report.kind = Kind::SatellitePosition;
    report.position = {truncatedToInt64(v[0]), v[1], v[2], v[3], truncatedToInt64(v[4]), static_cast<uint64_t>(v[5])};
    return report;
}
} // namespace

SdrDxReport parseSdrDxReport(const QByteArray &text)
{
    const QByteArrayView view(text);
    if (view.startsWith(kStreamRatePrefix))
        return numberReport(Kind::StreamRate, view.sliced(kStreamRatePrefix.size()), kMinStreamRate, kMaxStreamRate);
    if (view.startsWith(kReceiverCountPrefix))
        return numberReport(Kind::ReceiverCount, view.sliced(kReceiverCountPrefix.size()), 0, kMaxVirtualReceivers);
    if (view.startsWith(kSatellitePrefix))
        return positionReport(view.sliced(kSatellitePrefix.size()));
    // A message with none of the three prefixes keeps Kind::Other and its zero defaults.
    return SdrDxReport{};
}

} // namespace rv
