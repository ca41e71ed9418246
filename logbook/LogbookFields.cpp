/*
 * Checks and converts text typed into logbook cells, and formats the logbook window's frequency
 * and title texts.
 */
#include "logbook/LogbookFields.h"

#include "base/Frequency.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace rv {

bool isLogbookTimestamp(const QString &text)
{
    if (text.isEmpty())
        return true;
    // A text can fit this pattern and still fail the checks below, for example day 31 of a 30-day
    // month.
    static const QRegularExpression form(QStringLiteral("^(\\d{4,})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    auto number = [&](int group) { return match.captured(group).toInt(); };
    bool yearFits = false;
    // toInt sets yearFits to false when the digits overflow an int, such as a twelve-digit year.
    const int year = match.captured(1).toInt(&yearFits);
    return yearFits && QDate::isValid(year, number(2), number(3)) && QTime::isValid(number(4), number(5), number(6));
}

std::optional<QVariant> editedFieldValue(LogbookField field, const QString &text)
{
    switch (field) {
    case LogbookField::Timestamp:
    case LogbookField::TimestampEnd: {
        // Surrounding spaces are dropped before the check, and the trimmed text is what gets
        // stored.
        const QString time = text.trimmed();
        if (!isLogbookTimestamp(time))
            return std::nullopt;
        return QVariant(time);
    }
    case LogbookField::Freq: {
        const double kHz = frequencyValue(text);
        // Rejects zero, negatives, infinities and NaN.
        if (!std::isfinite(kHz) || !(kHz > 0))
            return std::nullopt;
        return QVariant(kHz);
    }
    case LogbookField::Callsign:
    case LogbookField::Station:
    case LogbookField::Country:
        break;
    }
    // These fields are stored exactly as typed, without trimming.
    return QVariant(text);
}

QString logbookFrequencyText(double kHz)
{
    // 9420 gives "9420.0".
    return QString::number(kHz, 'f', 1);
}

QString loggingsTitle(int64_t count)
{
    // Only a count of exactly 1 is singular; 0 gives "0 Loggings".
    return QString::number(count) + (count == 1 ? QStringLiteral(" Logging") : QStringLiteral(" Loggings"));
}

} // namespace rv
