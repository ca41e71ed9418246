#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace rv {

// The decimal number at the start of a received text: blanks first are
// skipped, then an optional sign, digits, an optional decimal point and
// fraction. Reading stops at the first character that cannot continue the
// number; a text that does not begin with a number reads as 0. A number too
// large for a double (a run of hundreds of digits) reads as infinity of its
// sign, never as 0, so that a range check refuses it; one too small reads as 0.
double leadingNumber(QByteArrayView text);

// `value` truncated toward zero and held within the 64-bit range (a value
// that is not a number gives 0), so that no conversion is undefined.
int64_t truncatedToInt64(double value);

// The leading number of `text`, truncated toward zero.
int64_t leadingInteger(QByteArrayView text);

} // namespace rv
