#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace rv {

// Whether a number's text may end in an exponent ("1e30").
enum class Exponent { NotRead, Read };
// What may stand for the decimal point: a point alone, or a comma too ("7880,5").
enum class DecimalMark { Point, PointOrComma };

// The program's one "numeric value of a text": the decimal number at the
// start of the text. Blanks first are skipped, then an optional sign, digits,
// an optional decimal point and fraction, and, when asked for, an exponent.
// Reading stops at the first character that cannot continue the number; a
// text that does not begin with a number reads as 0. A number too large for a
// double (a run of hundreds of digits) reads as infinity of its sign, never as
// 0, so that a range check refuses it; one too small reads as 0.
double leadingNumber(QByteArrayView text, Exponent exponent = Exponent::NotRead, DecimalMark mark = DecimalMark::Point);

// The text of that number, blanks first left out: "-7880,5" of " -7880,5 kHz".
QByteArrayView leadingNumberText(QByteArrayView text, Exponent exponent = Exponent::NotRead,
                                 DecimalMark mark = DecimalMark::Point);

// `value` truncated toward zero and held within the 64-bit range (a value
// that is not a number gives 0), so that no conversion is undefined.
int64_t truncatedToInt64(double value);

// The leading number of `text`, truncated toward zero.
int64_t leadingInteger(QByteArrayView text);

} // namespace rv
