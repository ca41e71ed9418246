/*
 * Checks the schedule file shipped with the program, found through the SHIPPED_SCHEDULE build
 * definition. Its format is stricter than the parser needs: LF line ends, valid UTF-8, a final
 * newline, six non-empty untrimmed-free fields, a positive decimal frequency and valid HHMM times.
 * No two lines with the same call sign and frequency may share a minute of airtime. ScheduleSource
 * must find an identical copy through shippedPath under the build folder.
 */
#include "schedule/broadcast/ScheduleData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <array>

namespace {

// An unreadable file gives empty bytes, which each test turns into a failed assertion.
QByteArray shipped()
{
    QFile file(QStringLiteral(SHIPPED_SCHEDULE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Exactly four digits with the hour below 24 and the minute below 60: "2359" passes, while "2400"
// and "0960" fail.
bool isHhmm(const QString &field)
{
    static const QRegularExpression fourDigits(QStringLiteral("^([0-9]{2})([0-9]{2})$"));
    const auto match = fourDigits.match(field);
    return match.hasMatch() && match.captured(1).toInt() < 24 && match.captured(2).toInt() < 60;
}

TEST(ShippedSchedule, EveryLineIsAStrictEntry)
{
    const QByteArray bytes = shipped();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith('\n'));
    // Decoding replaces invalid sequences, so the re-encoded bytes differ from the file unless it
    // is valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes); // valid UTF-8

    // Accepts "4235" and "13882.5", but no sign, decimal comma, exponent or bare leading dot.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    // chopped(1) drops the final newline checked above, so the split gives no trailing empty line.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    int checked = 0;
    for (const QByteArray &bytesOfLine : lines) {
        const QString line = QString::fromUtf8(bytesOfLine);
        SCOPED_TRACE(line.toStdString());
        // ASSERT, because fields[3] to fields[5] are indexed below.
        ASSERT_EQ(line.count(u','), 5);
        const QStringList fields = line.split(u',');
        for (const QString &field : fields) {
            EXPECT_FALSE(field.isEmpty());
            EXPECT_EQ(field, field.trimmed());
        }
        EXPECT_TRUE(wholeNumber.match(fields[3]).hasMatch());
        EXPECT_GT(fields[3].toDouble(), 0.0);
        EXPECT_TRUE(isHhmm(fields[4]));
        EXPECT_TRUE(isHhmm(fields[5]));
        ++checked;
    }
    // Guards against a truncated or near-empty file.
    EXPECT_GT(checked, 1000);
}

// Relies on HHMM text already checked: "0230" gives 150.
int minuteOfDay(const QString &hhmm)
{
    return hhmm.left(2).toInt() * 60 + hhmm.right(2).toInt();
}

// One broadcast is never on the air twice: two lines of one call sign and
// frequency share no minute (start and end both count, as the schedule window
// counts them; an end before the start runs past midnight).
TEST(ShippedSchedule, NoTwoBroadcastsOfACallSignOnAFrequencyOverlap)
{
    const QByteArray bytes = shipped();
    ASSERT_FALSE(bytes.isEmpty());
    // The key is the call sign, a space and the frequency text, so "4235" and "4235.0" count as
    // different frequencies.
    QHash<QString, std::array<QString, 1440>> airtime; // call sign and frequency: the line on the air each minute
    int overlaps = 0;
    for (const QByteArray &bytesOfLine : bytes.chopped(1).split('\n')) {
        const QString line = QString::fromUtf8(bytesOfLine);
        const QStringList fields = line.split(u',');
        ASSERT_EQ(fields.size(), 6) << line.toStdString();
        std::array<QString, 1440> &minutes = airtime[fields[0] + u' ' + fields[3]];
        const int start = minuteOfDay(fields[4]);
        // Start 2350 and end 0030 give (30 - 1430 + 1440) % 1440 = 40, and the loop marks minutes
        // 1430 to 1470 mod 1440. That is 41 minutes, since both ends count; equal start and end
        // mark one minute.
        const int length = (minuteOfDay(fields[5]) - start + 1440) % 1440;
        for (int m = start; m <= start + length; ++m) {
            QString &onAir = minutes[m % 1440];
            // Only the first ten clashes are reported to keep the output short; the count keeps
            // growing.
            if (!onAir.isEmpty() && ++overlaps <= 10)
                ADD_FAILURE() << line.toStdString() << " overlaps " << onAir.toStdString();
            // Marking stops at the first taken minute, so each clashing line counts once rather
            // than once per shared minute.
            if (!onAir.isEmpty())
                break;
            onAir = line;
        }
    }
    EXPECT_EQ(overlaps, 0);
}

TEST(ShippedSchedule, TheProgramFindsItsCopyInTheDataFolder)
{
    // The variable comes from the test setup; without it the test fails rather than skips.
    const QString buildDir = qEnvironmentVariable("RIVADUR_BUILD_DIR");
    ASSERT_FALSE(buildDir.isEmpty());
    rv::ScheduleSource source(rv::ScheduleSource::shippedPath(buildDir + "/bin"));
    EXPECT_TRUE(source.found());
    EXPECT_EQ(source.text().toUtf8(), shipped());
    // One entry per newline, so every shipped line must parse.
    EXPECT_EQ(rv::scheduleEntries(source.text()).size(), static_cast<size_t>(shipped().count('\n')));
}

} // namespace
