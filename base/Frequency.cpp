/*
 * Reads a frequency's leading number with a point or a comma as the decimal mark, and gives back
 * that text with a point once it is positive.
 */
#include "base/Frequency.h"

#include "base/LeadingNumber.h"

#include <cmath>

namespace rv {

double frequencyValue(const QString &text)
{
    return leadingNumber(text.toUtf8(), Exponent::NotRead, DecimalMark::PointOrComma);
}

std::optional<QString> positiveFrequencyText(const QString &text)
{
    const double kHz = frequencyValue(text);
    // `!(kHz > 0)` refuses 0, negatives and NaN. The infinity that an overlong digit run reads as
    // is refused too.
    if (!std::isfinite(kHz) || !(kHz > 0))
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    QString number = QString::fromLatin1(leadingNumberText(utf8, Exponent::NotRead, DecimalMark::PointOrComma));
    if (number.startsWith(u'+'))
        number.remove(0, 1);
    return number.replace(u',', u'.');
}

} // namespace rv
