/*
 * Tests FaxSettings. It turns ReceiveSettings into the engine's SetFaxSettings tuple: offset, fax
 * type, invert, auto, free run and scaled slant. It also builds the slant and offset labels shown
 * to the user, and repairs settings that are out of range. Each test builds settings with
 * FaxSettings::from and checks the sent call, the label text or the repair result.
 */
#include "RecordingEngine.h"

#include "base/settings/ReceiveSettings.h"
#include "reception/FaxSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rv::FaxSettings;

TEST(FaxSettings, TupleScalesTheSlantAndSendsAutoOffInSatelliteMode)
{
    RecordingEngine recorder;
    rv::ReceiveSettings settings;
    settings.slantFactor = 1.0;
    settings.faxType = 1;
    settings.invertFax = true;
    settings.autoMode = true;
    settings.freeRun = true;
    // Fax type 1 keeps auto on, and a slant of 1.0 is sent as 1.01519.
    FaxSettings::from(25, settings).send(recorder.client);

    settings.faxType = 2;
    settings.slantFactor = 0.5;
    // In fax type 2, auto is sent as 0 even though autoMode is true. The slant 0.5 is sent as 0.5
    // * 1.01519 = 0.507595.
    FaxSettings::from(-3, settings).send(recorder.client);

    EXPECT_EQ(recorder.calls(),
              QStringList({"SetFaxSettings(25, 1, 1, 1, 1, 1.01519)", "SetFaxSettings(-3, 2, 1, 0, 1, 0.507595)"}));
}

TEST(FaxSettings, LabelsShowTheReciprocalSlantAndTheNegatedOffset)
{
    EXPECT_EQ(FaxSettings::slantLabelText(1.0), "1");
    // The label is the reciprocal of the factor: 1 / 0.8 = 1.25.
    EXPECT_EQ(FaxSettings::slantLabelText(0.8), "1.25");
}

// A line at slant 1 spans 1810 x 1.01519 = 1837.49 raw samples; an offset of
// more than that shows as where within the line it comes to.
TEST(FaxSettings, TheOffsetLabelShowsThePlaceWithinTheLine)
{
    const struct {
        int64_t offset;
        double slant;
        const char *label;
    } cases[] = {
        {0, 1.0, "0"},      {25, 1.0, "-25"},     {-7, 1.0, "7"},     {1837, 1.0, "-1837"},
        {1880, 1.0, "-43"}, {1929, 1.0, "-92"},   {-1900, 1.0, "63"}, {3700, 1.0, "-25"},
        {1000, 0.5, "-81"}, {1000, 1.2, "-1000"}, {2300, 1.2, "-95"},
    };
    // Offsets beyond one line length are reduced by whole lines, rounded, and then negated. For
    // example, 3700 - 2 * 1837.49 = 25.02 shows as "-25". At slant 0.5 the line is 918.75 samples,
    // so 1000 gives 81.25 and shows as "-81". At slant 1.2 the line is 2204.99 samples, so 1000
    // fits inside one line and shows as "-1000".
    for (const auto &c : cases) {
        rv::ReceiveSettings settings;
        settings.slantFactor = c.slant;
        EXPECT_EQ(FaxSettings::from(c.offset, settings).offsetLabelText(), c.label) << c.offset << " " << c.slant;
    }
}

TEST(FaxSettings, DamagedSettingsAreRepairedAndSoundOnesKept)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double slant, zoom;
        int64_t faxType;
        bool repaired;
        double slantAfter, zoomAfter;
        int64_t faxTypeAfter;
    } cases[] = {
        {1.003, 0.8, 2, false, 1.003, 0.8, 2}, {nan, 1.0, 0, true, 1.0, 1.0, 0},
        {inf, 1.0, 0, true, 1.0, 1.0, 0},      {0.0, 1.0, 0, true, 1.0, 1.0, 0},
        {-1.0, 1.0, 0, true, 1.0, 1.0, 0},     {1.0, nan, 0, true, 1.0, 1.0, 0},
        {1.0, -2.0, 0, true, 1.0, 1.0, 0},     {1.0, 1e-300, 1, false, 1.0, 1e-300, 1},
        {1.0, 1.0, 3, true, 1.0, 1.0, 0},      {1.0, 1.0, -1, true, 1.0, 1.0, 0},
    };
    for (const Case &c : cases) {
        rv::ReceiveSettings settings;
        settings.slantFactor = c.slant;
        settings.zoomFactor = c.zoom;
        settings.faxType = c.faxType;
        EXPECT_EQ(FaxSettings::repair(settings), c.repaired) << c.slant << " " << c.zoom << " " << c.faxType;
        EXPECT_EQ(settings.slantFactor, c.slantAfter);
        EXPECT_EQ(settings.zoomFactor, c.zoomAfter);
        EXPECT_EQ(settings.faxType, c.faxTypeAfter);
    }
}
