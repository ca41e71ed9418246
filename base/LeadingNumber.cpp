#include "base/LeadingNumber.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace rv {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

qsizetype skipDigits(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// The end of an exponent ("e", sign, digits) starting at `at`, or `at` when there is none.
qsizetype skipExponent(QByteArrayView text, qsizetype at)
{
    if (at >= text.size() || (text[at] != 'e' && text[at] != 'E'))
        return at;
    qsizetype digits = at + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    const qsizetype end = skipDigits(text, digits);
    return end > digits ? end : at;
}

// True when the number is too large rather than too small for a double: its
// digits before the decimal point are not all zeros and it has no negative
// exponent.
bool overflows(QByteArrayView number)
{
    const qsizetype exponent = std::max(number.indexOf('e'), number.indexOf('E'));
    if (exponent >= 0 && exponent + 1 < number.size() && number[exponent + 1] == '-')
        return false;
    for (char c : number) {
        if (c == '.' || c == 'e' || c == 'E')
            return false;
        if (isDigit(c) && c != '0')
            return true;
    }
    return false;
}

bool isDecimalMark(char c, DecimalMark mark)
{
    return c == '.' || (c == ',' && mark == DecimalMark::PointOrComma);
}

// The value of a decimal number text (sign, digits, point, fraction,
// exponent), read the same in every locale. Too large for a double: infinity
// of its sign, so that range checks refuse it; too small: 0.
double decimalValue(QByteArrayView number)
{
    if (number.startsWith('+'))
        number = number.sliced(1);
    double value = 0.0;
    const auto [unused, error] = std::from_chars(number.begin(), number.end(), value);
    if (error == std::errc::result_out_of_range) {
        const double magnitude = overflows(number) ? std::numeric_limits<double>::infinity() : 0.0;
        return number.startsWith('-') ? -magnitude : magnitude;
    }
    return error == std::errc() ? value : 0.0;
}
} // namespace

QByteArrayView leadingNumberText(QByteArrayView text, Exponent exponent, DecimalMark mark)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == ' ')
        ++begin;
    qsizetype end = begin;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    end = skipDigits(text, end);
    if (end < text.size() && isDecimalMark(text[end], mark))
        end = skipDigits(text, end + 1);
    if (exponent == Exponent::Read)
        end = skipExponent(text, end);
    return text.sliced(begin, end - begin);
}

double leadingNumber(QByteArrayView text, Exponent exponent, DecimalMark mark)
{
    const QByteArrayView number = leadingNumberText(text, exponent, mark);
    if (!number.contains(','))
        return decimalValue(number);
    return decimalValue(number.toByteArray().replace(',', '.'));
}

int64_t truncatedToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLimit = 9223372036854775807.0; // 2^63, not representable as int64
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t leadingInteger(QByteArrayView text)
{
    return truncatedToInt64(leadingNumber(text));
}

} // namespace rv
