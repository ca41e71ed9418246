#pragma once

#include <QString>

#include <optional>

namespace rv {

// A frequency in kHz as a text gives it (a field the user typed, a schedule's
// column): its leading number, where a decimal comma stands for the point
// ("7880,5" is 7880.5), so that no typed fraction is cut off. A text that does
// not begin with a number gives 0.
double frequencyValue(const QString &text);

// The number of a text that gives a positive frequency, written with a decimal
// point ("7880,5" gives "7880.5", " 8080 kHz" "8080"); nothing for a text that
// gives none ("", "0", "-5", "--help", a number beyond any frequency). Only
// this text goes to a command as the frequency, so that no field becomes an option.
std::optional<QString> positiveFrequencyText(const QString &text);

} // namespace rv
