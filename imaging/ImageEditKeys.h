#pragma once

#include "imaging/ImageEditPipeline.h"

#include <QString>
#include <Qt>

#include <array>
#include <cstdint>
#include <optional>

namespace rv {

// What one of the editor's keys changes.
enum class EditTarget { Shift, Slant, TopLine, BottomLine };

// One editing key: the arrows shift (left, right) and slant (up, down) by
// the modifier step; "," "." "<" ">" move the bottom line and "[" "]" "{" "}"
// the top line by 1 or 20 rows whatever the modifiers.
struct EditKeyBinding {
    int key; // Qt::Key
    EditTarget target;
    int amount; // steps for the arrows, rows for the line keys
};

inline constexpr std::array<EditKeyBinding, 12> kEditKeys{{
    {Qt::Key_Left, EditTarget::Shift, -1},
    {Qt::Key_Right, EditTarget::Shift, +1},
    {Qt::Key_Up, EditTarget::Slant, -1},
    {Qt::Key_Down, EditTarget::Slant, +1},
    {Qt::Key_Comma, EditTarget::BottomLine, -1},
    {Qt::Key_Period, EditTarget::BottomLine, +1},
    {Qt::Key_Less, EditTarget::BottomLine, -20},
    {Qt::Key_Greater, EditTarget::BottomLine, +20},
    {Qt::Key_BracketLeft, EditTarget::TopLine, -1},
    {Qt::Key_BracketRight, EditTarget::TopLine, +1},
    {Qt::Key_BraceLeft, EditTarget::TopLine, -20},
    {Qt::Key_BraceRight, EditTarget::TopLine, +20},
}};

std::optional<EditKeyBinding> editKeyBinding(int key);

// The arrows' step: 1 pixel of shift and 0.001 of slant; with Shift 10 and
// 0.01; with Shift and Control 100 and 0.1. Control alone changes nothing.
struct EditStep {
    int64_t shift;
    double slant;
};
EditStep editStep(Qt::KeyboardModifiers modifiers);

// The settings after one key press on a picture of `pictureHeight` rows: the
// crop lines stay within 0 .. pictureHeight each (the top may pass the
// bottom); the slant stays on the 0.001 grid its steps make, so many presses
// add up to what the label shows. Keys outside the table change nothing.
EditSettings applyEditKey(EditSettings settings, int key, Qt::KeyboardModifiers modifiers, int64_t pictureHeight);

// The four labels above the editor's picture.
struct EditLabels {
    QString shift;
    QString slant;
    QString topLine;
    QString bottomLine;
};
EditLabels editLabels(const EditSettings &settings);

} // namespace rv
