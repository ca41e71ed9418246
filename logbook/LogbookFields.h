#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace rv {

// The fields of a logbook entry that the logbook window shows and edits, in
// the order of its columns.
enum class LogbookField { Timestamp, TimestampEnd, Freq, Callsign, Station, Country };
inline constexpr int kLogbookFieldCount = 6;

// Whether `text` is a logbook timestamp, "YYYY-MM-DD HH:MM:SS" (the year with
// at least four digits) of a real date and time of day, or the empty text,
// which stands for no time.
bool isLogbookTimestamp(const QString &text);

// The value an edited cell of `field` stores, or nothing when the text is
// unfit: a timestamp not in the logbook's form, or a frequency whose
// numeric value is not a number above 0. Other texts are stored as typed.
std::optional<QVariant> editedFieldValue(LogbookField field, const QString &text);

// A frequency in kHz as the logbook window shows it: one decimal, rounded.
QString logbookFrequencyText(double kHz);

// The logbook window's title for `count` entries: "1 Logging", "12 Loggings".
QString loggingsTitle(int64_t count);

} // namespace rv
