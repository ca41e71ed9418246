/*
 * Checks the key handling of the image editor without any window. applyEditKey turns one key press
 * and its modifiers into new EditSettings for a picture of a given height. editKeyBinding and
 * kEditKeys say which keys are bound, and editLabels formats settings as label texts. Each case
 * builds its settings here and compares fields.
 */
#include "imaging/ImageEditKeys.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {
constexpr int64_t kHeight = 100;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShiftControl = Qt::ShiftModifier | Qt::ControlModifier;

// Starts from the fresh settings for a kHeight picture and overwrites only the two lines, without
// clamping, so cases can put the top below the bottom.
EditSettings lines(int64_t top, int64_t bottom)
{
    EditSettings s = initialEditSettings(kHeight);
    s.topLine = top;
    s.bottomLine = bottom;
    return s;
}
} // namespace

// Shift multiplies the step by ten and Shift with Control by a hundred, while Control alone keeps
// the plain step. Slant steps are 0.001, 0.01 and 0.1, positive for Down and negative for Up, and
// no arrow moves a crop line.
TEST(ImageEditKeys, ArrowsShiftAndSlantByTheModifierStep)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int64_t shift;
        double slant;
    } cases[] = {
        {Qt::Key_Right, kNone, 1, 0},       {Qt::Key_Left, kNone, -1, 0},
        {Qt::Key_Right, kShift, 10, 0},     {Qt::Key_Left, kShiftControl, -100, 0},
        {Qt::Key_Right, kControl, 1, 0},    {Qt::Key_Down, kNone, 0, 0.001},
        {Qt::Key_Up, kShift, 0, -0.01},     {Qt::Key_Down, kShiftControl, 0, 0.1},
        {Qt::Key_Down, kControl, 0, 0.001},
    };
    for (const auto &c : cases) {
        const EditSettings after = applyEditKey(initialEditSettings(kHeight), c.key, c.modifiers, kHeight);
        EXPECT_EQ(after.horizontalShift, c.shift) << c.key << " " << c.modifiers;
        EXPECT_EQ(after.horizontalSlant, c.slant) << c.key << " " << c.modifiers;
        EXPECT_EQ(after.topLine, 0);
        EXPECT_EQ(after.bottomLine, kHeight);
    }
}

// ',' and '.' move the bottom line up or down by one and '<' and '>' by twenty; '[' and ']' move
// the top line by one and '{' and '}' by twenty. Results are held within 0 to the height: '>' from
// 95 gives 115, which stops at 100. Neither line is kept on its own side of the other.
TEST(ImageEditKeys, LineKeysMoveByOneOrTwentyWithinThePicture)
{
    const struct {
        const char *name;
        int key;
        EditSettings before;
        int64_t top, bottom;
    } cases[] = {
        {"'.' at the bottom stays", Qt::Key_Period, lines(0, kHeight), 0, kHeight},
        {"',' at 0 stays", Qt::Key_Comma, lines(0, 0), 0, 0},
        {"',' raises the bottom line by one", Qt::Key_Comma, lines(0, 50), 0, 49},
        {"'<' by twenty", Qt::Key_Less, lines(0, 50), 0, 30},
        {"'>' stops at the height", Qt::Key_Greater, lines(0, 95), 0, kHeight},
        {"'}' from H - 5 stops at H", Qt::Key_BraceRight, lines(kHeight - 5, kHeight), kHeight, kHeight},
        {"'{' from 7 stops at 0", Qt::Key_BraceLeft, lines(7, kHeight), 0, kHeight},
        {"'[' lowers the top line by one", Qt::Key_BracketLeft, lines(7, kHeight), 6, kHeight},
        {"']' may pass the bottom line", Qt::Key_BracketRight, lines(40, 40), 41, 40},
        {"'<' may pass the top line", Qt::Key_Less, lines(40, 50), 40, 30},
    };
    for (const auto &c : cases) {
        // The line steps stay the same under Shift and Shift with Control, unlike the arrow steps.
        for (const Qt::KeyboardModifiers modifiers : {kNone, kShift, kShiftControl}) {
            const EditSettings after = applyEditKey(c.before, c.key, modifiers, kHeight);
            EXPECT_EQ(after.topLine, c.top) << c.name;
            EXPECT_EQ(after.bottomLine, c.bottom) << c.name;
        }
    }
}

TEST(ImageEditKeys, OtherKeysChangeNothing)
{
    EditSettings start = lines(3, 9);
    start.horizontalShift = 4;
    start.horizontalSlant = 0.25;
    for (const int key : {int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Tab), int(Qt::Key_Space)}) {
        EXPECT_FALSE(editKeyBinding(key)) << key;
        // An unbound key returns settings equal to the start, whatever the modifiers.
        EXPECT_EQ(applyEditKey(start, key, kShiftControl, kHeight), start) << key;
    }
    for (const EditKeyBinding &binding : kEditKeys)
        EXPECT_TRUE(editKeyBinding(binding.key));
}

TEST(ImageEditKeys, SlantStepsAddUpToWhatTheLabelShows)
{
    EditSettings s = initialEditSettings(kHeight);
    for (int i = 0; i < 3; ++i)
        s = applyEditKey(s, Qt::Key_Down, kNone, kHeight);
    EXPECT_EQ(editLabels(s).slant, "Slant: 0.003");

    s = initialEditSettings(kHeight);
    for (int i = 0; i < 10; ++i)
        s = applyEditKey(s, Qt::Key_Down, kShiftControl, kHeight);
    // Ten plain double additions of 0.1 give 0.9999999999999999, so an exact 1.0 here rules out
    // drift from rounding. The hundred steps of -0.01 that follow must then land on a label of
    // plain 0.
    EXPECT_EQ(s.horizontalSlant, 1.0) << "ten steps of 0.1 make one pixel a row, not 0.9999999999999999";
    for (int i = 0; i < 100; ++i)
        s = applyEditKey(s, Qt::Key_Up, kShift, kHeight);
    EXPECT_EQ(editLabels(s).slant, "Slant: 0");
    s = applyEditKey(s, Qt::Key_Up, kNone, kHeight);
    EXPECT_EQ(editLabels(s).slant, "Slant: -0.001");
}

TEST(ImageEditKeys, LabelsShowTheSettings)
{
    EditSettings s = lines(12, 345);
    s.horizontalShift = -7;
    s.horizontalSlant = 0.125;
    const EditLabels labels = editLabels(s);
    EXPECT_EQ(labels.shift, "Horz: -7");
    EXPECT_EQ(labels.slant, "Slant: 0.125");
    EXPECT_EQ(labels.topLine, "Top: 12");
    EXPECT_EQ(labels.bottomLine, "Bottom: 345");
    // A zero slant shows as plain 0 with no trailing digits.
    EXPECT_EQ(editLabels(initialEditSettings(80)).slant, "Slant: 0");
}
