#include "reception/SavedImageName.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using rv::SavedImageName;

namespace {

const QDateTime kReception(QDate(2024, 3, 5), QTime(7, 4, 9), QTimeZone::utc());

TEST(SavedImageName, DateTimeFrequencyAndExtension)
{
    struct Case {
        QString frequencyText;
        int64_t saveFormat;
        QString name;
    };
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

TEST(SavedImageName, UsesUtcFieldsAndNamesTheDayFolder)
{
    const QDateTime localEvening(QDate(2024, 3, 4), QTime(23, 30, 0), QTimeZone(-3 * 3600));
    EXPECT_EQ(SavedImageName::build(localEvening, "", 0), "20240305-023000.jpg");
    EXPECT_EQ(SavedImageName::dayFolder(localEvening), "20240305");
    EXPECT_EQ(SavedImageName::dayFolder(kReception), "20240305");
}

TEST(SavedImageName, PiecesThatLeaveTheFolderAreRefused)
{
    EXPECT_EQ(SavedImageName::safePiece("."), "");
    EXPECT_EQ(SavedImageName::safePiece(".."), "");
    EXPECT_EQ(SavedImageName::safePiece("..."), "...");
    EXPECT_EQ(SavedImageName::safePiece("/"), "-");
    EXPECT_EQ(SavedImageName::safePiece("a/../b"), "a-..-b");
}

} // namespace
