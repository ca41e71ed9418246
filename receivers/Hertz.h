#pragma once

#include <QByteArray>

#include <cstdint>

namespace rv {

// Both conversions hold their result within +-10^15 Hz (a frequency that is
// not a number gives 0).

// A frequency in kHz as whole Hz, truncated toward zero. The product is
// first snapped to the nearest whole Hz when it lies within floating-point
// noise of it, so that a displayed 16408.1 kHz gives 16408100 Hz and not
// 16408099, while 14099.9999 kHz still gives 14099999 Hz.
int64_t truncatedHertz(double kHz);

// A frequency in kHz as whole Hz, rounded to the nearest.
int64_t roundedHertz(double kHz);

// Hz as the 11 zero-padded digits of the TCP links' tuning commands (a
// negative frequency, which cannot be tuned, is written as 0).
QByteArray elevenDigitHertz(int64_t hz);

} // namespace rv
