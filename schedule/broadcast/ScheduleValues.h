#pragma once

#include <QString>

#include <cstdint>

class QDateTime;

namespace rv {

// Numbers and times as the schedules read and show them. Every number read
// from a text is the decimal number the text begins with (0 when it begins
// with none); whole numbers are cut toward zero and held within the 64-bit
// range, and the time arithmetic below saturates instead of overflowing, so a
// cell of a thousand digits gives a time that never comes rather than garbage.

double numericValue(const QString &text);
int64_t integerValue(const QString &text);

// A frequency in kHz as the schedules show it: one decimal, no grouping.
QString frequencyText(double kHz);
// A number written without a format (the offset field, the copied
// frequency): the shortest text that reads back as the same number.
QString plainNumberText(double value);

// An HHMM number (hours × 100 + minutes) as minutes or seconds of the day.
// Nothing is validated: 975 is 10:15, 2400 is the end of the day.
int64_t hhmmToMinutes(int64_t hhmm);
int64_t hhmmToSeconds(int64_t hhmm);

// hours × 60 + minutes.
int64_t minutesOf(int64_t hours, int64_t minutes);

int64_t saturatingAdd(int64_t a, int64_t b);
int64_t saturatingSubtract(int64_t a, int64_t b);

// The UTC time of day of `time` (converted to UTC first).
int64_t utcHhmm(const QDateTime &time);
int64_t utcMinuteOfDay(const QDateTime &time);
int64_t utcSecondOfDay(const QDateTime &time);
// "HHMM" of the UTC time, as the windows' titles show it.
QString utcHhmmText(const QDateTime &time);

} // namespace rv
