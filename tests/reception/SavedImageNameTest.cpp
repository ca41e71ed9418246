/*
 * Tests how a saved image's file name is built from the reception time in UTC, the frequency text
 * and the save format, and checks that the day folder is named after the UTC date. Frequency text
 * of two or more characters is appended after a dash, with blanks, control characters and slashes
 * turned into dashes. A long text is shortened to whole characters so the name's UTF-8 stays
 * within kMaxNameBytes. safePiece refuses pieces that name a folder.
 */
#include "reception/SavedImageName.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::SavedImageName;

namespace {

// 07:04:09 UTC gives every name the prefix "20240305-070409", 15 characters, plus the dash before
// the frequency.
const QDateTime kReception(QDate(2024, 3, 5), QTime(7, 4, 9), QTimeZone::utc());

TEST(SavedImageName, DateTimeFrequencyAndExtension)
{
    struct Case {
        QString frequencyText;
        int64_t saveFormat;
        QString name;
    };
    // In the last two rows each slash, tab, newline and DEL becomes one dash, so "80\t38\n\x7f"
    // ends as "80-38--" and "../../etc/x" stays a single name.
    const std::vector<Case> cases = {
        {"8038.1", 1, "20240305-070409-8038.1.png"},
        {"", 0, "20240305-070409.jpg"},
        {"7", 0, "20240305-070409.jpg"},                 // one character is no frequency
        {"12", 5, "20240305-070409-12.png"},             // any non-zero format is PNG
        {"8038 kHz", 0, "20240305-070409-8038-kHz.jpg"}, // blanks become "-"
        {"../../etc/x", 0, "20240305-070409-..-..-etc-x.jpg"},
        {QString("80\t38\n\x7f"), 1, "20240305-070409-80-38--.png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SavedImageName::build(kReception, c.frequencyText, c.saveFormat), c.name)
            << c.frequencyText.toStdString();
}

TEST(SavedImageName, ALongFrequencyTextIsShortenedOnACharacterBoundary)
{
    const QString acute = QString::fromUtf8("e\xcc\x81"); // "e" and a combining accent: one character
    const QString antenna = QString::fromUtf8("\xf0\x9f\x93\xa1");
    struct Case {
        const char *what;
        QString text;
        int number;
        QString lastCharacter; // of the shortened text
    };
    const std::vector<Case> cases = {
        {"ASCII", QString(300, QChar('7')), 1, "7"},
        {"two-byte letters", QString(200, QChar(0x00e9)), 1, QString(QChar(0x00e9))},
        {"combining accents", acute.repeated(120), 1, acute},
        {"four-byte characters", antenna.repeated(80), 1, antenna},
        {"with a number", QString(300, QChar('7')), 12345, "7"},
        {"blanks still become dashes", QString("8038 kHz ").repeated(40), 2, "z"},
    };
    for (const Case &c : cases) {
        const QString name = SavedImageName::build(kReception, c.text, 1, c.number);
        // A number above 1 is appended as "-12345" before the extension; a number of 1 adds
        // nothing.
        const QString tail = c.number > 1 ? QStringLiteral("-%1.png").arg(c.number) : QStringLiteral(".png");
        ASSERT_TRUE(name.startsWith("20240305-070409-") && name.endsWith(tail)) << c.what;
        // mid(16) drops the date, time and dash, leaving only the shortened frequency text.
        const QString shortened = name.mid(16).chopped(tail.size());
        EXPECT_LE(name.toUtf8().size(), SavedImageName::kMaxNameBytes) << c.what;
        // Staying within 4 bytes of the limit means less than one four-byte character was given up
        // beyond what is needed.
        EXPECT_GT(name.toUtf8().size(), SavedImageName::kMaxNameBytes - 4) << c.what << ": no more is cut than needed";
        EXPECT_TRUE(shortened.endsWith(c.lastCharacter)) << c.what;
        // The shortened text must be a prefix of the original with blanks made dashes, so nothing
        // is cut from the middle.
        EXPECT_TRUE(QString(c.text).replace(' ', '-').startsWith(shortened)) << c.what;
    }
    // 16 characters of prefix plus ".jpg" make 20, so this name is exactly 255 bytes and is
    // expected whole.
    const QString fits(255 - 20, QChar('1'));
    EXPECT_EQ(SavedImageName::build(kReception, fits, 0), "20240305-070409-" + fits + ".jpg")
        << "a name that fits is kept";
}

TEST(SavedImageName, UsesUtcFieldsAndNamesTheDayFolder)
{
    // 23:30 at UTC-3 is 02:30 on 5 March in UTC, so both the name and the day folder take the next
    // day.
    const QDateTime localEvening(QDate(2024, 3, 4), QTime(23, 30, 0), QTimeZone(-3 * 3600));
    EXPECT_EQ(SavedImageName::build(localEvening, "", 0), "20240305-023000.jpg");
    EXPECT_EQ(SavedImageName::dayFolder(localEvening), "20240305");
    EXPECT_EQ(SavedImageName::dayFolder(kReception), "20240305");
}

TEST(SavedImageName, PiecesThatLeaveTheFolderAreRefused)
{
    // Only "." and ".." become empty; "..." is an ordinary name and is kept.
    EXPECT_EQ(SavedImageName::safePiece("."), "");
    EXPECT_EQ(SavedImageName::safePiece(".."), "");
    EXPECT_EQ(SavedImageName::safePiece("..."), "...");
    EXPECT_EQ(SavedImageName::safePiece("/"), "-");
    EXPECT_EQ(SavedImageName::safePiece("a/../b"), "a-..-b");
}

} // namespace
