#include "base/LeadingNumber.h"

#include <QByteArray>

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
} // namespace

double leadingNumber(QByteArrayView text, Exponent exponent)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == ' ')
        ++begin;
    qsizetype end = begin;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    end = skipDigits(text, end);
    if (end < text.size() && text[end] == '.')
        end = skipDigits(text, end + 1);
    if (exponent == Exponent::Read)
        end = skipExponent(text, end);
    bool ok = false;
    const double value = text.sliced(begin, end - begin).toByteArray().toDouble(&ok);
    return ok ? value : 0.0;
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
