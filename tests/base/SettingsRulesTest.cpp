// The rules that live beside the settings: each popup setting's rows and the
// zoom rule.
#include "base/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rv::ReceiveSettings;
using rv::SavingSettings;
using rv::ZoomRule;

// Each popup's rows, the value each stands for, the row a value shows (a
// value no row holds shows its setting's default) and what a read-back keeps.
TEST(SettingChoices, EachPopupSettingHasOneTableOfRows)
{
    // Each row of the table holds a setting's row texts, the value each row stands for, its
    // default, one value no row holds, and the row that value shows.
    struct Case {
        const char *setting;
        QStringList texts;
        std::vector<int64_t> values;
        int64_t byDefault;
        int64_t unknown;
        int rowOfUnknown;
    };
    // This is a generic lambda, so it works on any choices type. For each row, valueOf and rowOf
    // must invert each other and kept must return the value. An unknown value shows rowOfUnknown
    // but is not kept, and rows -1 and one past the end give the default.
    const auto check = [](const auto &choices, const Case &c) {
        EXPECT_EQ(choices.texts(), c.texts) << c.setting;
        EXPECT_EQ(choices.byDefault, c.byDefault) << c.setting;
        for (size_t row = 0; row < c.values.size(); ++row) {
            EXPECT_EQ(choices.valueOf(int(row)), c.values[row]) << c.setting;
            EXPECT_EQ(choices.rowOf(c.values[row]), int(row)) << c.setting;
            EXPECT_EQ(choices.kept(c.values[row]), c.values[row]) << c.setting;
        }
        EXPECT_EQ(choices.rowOf(c.unknown), c.rowOfUnknown) << c.setting;
        EXPECT_EQ(choices.kept(c.unknown), std::nullopt) << c.setting;
        EXPECT_EQ(choices.valueOf(-1), c.byDefault) << c.setting;
        EXPECT_EQ(choices.valueOf(int(c.values.size())), c.byDefault) << c.setting;
    };
    // 90 has no row, so it shows row 1, which is where the default 120 sits.
    check(ReceiveSettings::lpmChoices, {"lines per minute", {"60 LPM", "120 LPM"}, {60, 120}, 120, 90, 1});
    check(ReceiveSettings::iocChoices, {"IOC", {"288", "576"}, {288, 576}, 576, 300, 1});
    // "Gray " keeps its trailing space exactly as the table holds it.
    check(ReceiveSettings::faxTypeChoices, {"fax type", {"Gray ", "B&W", "Sat"}, {0, 1, 2}, 0, 7, 0});
    check(SavingSettings::saveFormatChoices, {"save format", {"JPG", "PNG"}, {0, 1}, 0, -4, 0});
    check(rv::LinkSettings::controlTypeChoices,
          {"receiver control",
           {"No Control", "SdrDx Control", "sdrUNO Plugin", "Elad SW2", "SDR# NetRemote"},
           {0, 1, 2, 3, 4},
           0,
           5,
           0});
    EXPECT_EQ(rv::LinkSettings::controlTypeChoices.textOf(rv::kSdrUnoPlugin), "sdrUNO Plugin");
    // 9 has no row, so it shows as kNoControl. repairedSetting likewise turns 5 into kNoControl
    // and keeps 4.
    EXPECT_EQ(rv::LinkSettings::controlTypeChoices.shownValue(9), rv::kNoControl);
    EXPECT_EQ(rv::repairedSetting(&rv::LinkSettings::controlType, int64_t(5)), rv::kNoControl);
    EXPECT_EQ(rv::repairedSetting(&rv::LinkSettings::controlType, int64_t(4)), rv::kSdrSharpNetRemote);

    const ReceiveSettings fresh;
    EXPECT_EQ(fresh.linesPerMinute, 120);
    EXPECT_EQ(fresh.indexOfCooperation, 576);
    // Repairing a read-back lines-per-minute value uses the same table, so 90 becomes the default
    // 120.
    EXPECT_EQ(rv::repairedSetting(&ReceiveSettings::linesPerMinute, int64_t(90)), 120)
        << "the table uses the same rows";
    EXPECT_EQ(rv::repairedSetting(&ReceiveSettings::indexOfCooperation, int64_t(288)), 288);
    // Of these two index-of-cooperation values, only 288 doubles lines.
    EXPECT_TRUE(ReceiveSettings::doublesLines(288));
    EXPECT_FALSE(ReceiveSettings::doublesLines(576));
}

// A zoom is kept in (0, 100] while the program runs as when it is read
// back; the zoom commands stop at the edge, so each step can be undone.
TEST(ZoomRule, TheCommandsKeepTheZoomWhereTheRecordKeepsIt)
{
    // Only values in (0, 100] are kept: 100 passes, while 100.5, 0 and NaN are refused.
    EXPECT_EQ(ZoomRule::kept(100.0), 100.0);
    EXPECT_EQ(ZoomRule::kept(100.5), std::nullopt);
    EXPECT_EQ(ZoomRule::kept(0.0), std::nullopt);
    EXPECT_EQ(ZoomRule::kept(std::nan("")), std::nullopt);
    // A refused zoom is repaired to 1.0.
    EXPECT_EQ(rv::repairedSetting(&ReceiveSettings::zoomFactor, 150.0), 1.0);

    double zoom = 1.0;
    int steps = 0;
    // This steps in until zoomedIn returns its input, which is where the commands stop at the
    // edge.
    while (ZoomRule::zoomedIn(zoom) != zoom) {
        zoom = ZoomRule::zoomedIn(zoom);
        ++steps;
    }
    EXPECT_LE(zoom, ZoomRule::kHighest);
    EXPECT_GT(zoom * ZoomRule::kInFactor, ZoomRule::kHighest) << "stops at the last step within the rule";
    EXPECT_EQ(ZoomRule::kept(zoom), zoom);
    // Stepping out the same number of times returns to 1.0 within 1e-12, so every step can be
    // undone.
    for (int i = 0; i < steps; ++i)
        zoom = ZoomRule::zoomedOut(zoom);
    EXPECT_NEAR(zoom, 1.0, 1e-12);

    const double tiny = std::numeric_limits<double>::min();
    // At the smallest normal double, zoomedOut returns its input. The steps themselves are 2.0 to
    // 2.5 when zooming in and 1.0 to 0.8 when zooming out.
    EXPECT_EQ(ZoomRule::zoomedOut(tiny), tiny) << "never below the smallest normal number";
    EXPECT_DOUBLE_EQ(ZoomRule::zoomedIn(2.0), 2.5);
    EXPECT_DOUBLE_EQ(ZoomRule::zoomedOut(1.0), 0.8);
}
