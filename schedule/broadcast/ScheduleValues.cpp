/*
 * Implements the schedules' number reading and time arithmetic. Texts are passed as UTF-8 to
 * leadingNumber or leadingInteger, and every whole-number sum or product is worked in 128 bits and
 * clamped back to the 64-bit range by saturated. The UTC helpers convert the QDateTime to UTC
 * before taking its hour, minute and second.
 */
#include "schedule/broadcast/ScheduleValues.h"

#include "base/LeadingNumber.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace rv {

namespace {
// A value outside the 64-bit range becomes the nearer limit: the maximum int64 hours times 60
// gives the maximum int64.
int64_t saturated(__int128 value)
{
    constexpr __int128 kMax = std::numeric_limits<int64_t>::max();
    constexpr __int128 kMin = std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::clamp(value, kMin, kMax));
}

QTime utcTimeOf(const QDateTime &time)
{
    return time.toUTC().time();
}
} // namespace

double numericValue(const QString &text)
{
    return leadingNumber(text.toUtf8());
}

int64_t integerValue(const QString &text)
{
    return leadingInteger(text.toUtf8());
}

QString frequencyText(double kHz)
{
    // One fixed decimal, in the C locale that QString::number uses: 4610 gives "4610.0".
    return QString::number(kHz, 'f', 1);
}

QString plainNumberText(double value)
{
    // 14.2 gives "14.2", not a long expansion of the nearest double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

int64_t minutesOf(int64_t hours, int64_t minutes)
{
    return saturated(static_cast<__int128>(hours) * 60 + minutes);
}

int64_t hhmmToMinutes(int64_t hhmm)
{
    // Truncating division splits hours and minutes: 975 gives 9 and 75, so 615 minutes; -130 gives
    // -1 and -30, so -90.
    const int64_t hours = hhmm / 100;
    return minutesOf(hours, hhmm - hours * 100);
}

int64_t hhmmToSeconds(int64_t hhmm)
{
    const int64_t hours = hhmm / 100;
    // The same split, in seconds: 1430 gives 14 × 3600 + 30 × 60 = 52200.
    return saturated(static_cast<__int128>(hours) * 3600 + static_cast<__int128>(hhmm - hours * 100) * 60);
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    return saturated(static_cast<__int128>(a) + b);
}

int64_t saturatingSubtract(int64_t a, int64_t b)
{
    return saturated(static_cast<__int128>(a) - b);
}

int64_t utcHhmm(const QDateTime &time)
{
    const QTime t = utcTimeOf(time);
    // 23:59 UTC gives 2359.
    return t.hour() * 100 + t.minute();
}

int64_t utcMinuteOfDay(const QDateTime &time)
{
    const QTime t = utcTimeOf(time);
    return t.hour() * 60 + t.minute();
}

int64_t utcSecondOfDay(const QDateTime &time)
{
    const QTime t = utcTimeOf(time);
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

QString utcHhmmText(const QDateTime &time)
{
    return utcTimeOf(time).toString(QStringLiteral("HHmm"));
}

} // namespace rv
