/*
 * Turns editor key presses into changed edit settings. applyEditKey looks the key up in kEditKeys,
 * takes the step size from the modifiers for the arrow keys, and changes a copy of the settings:
 * crop lines are clamped to the picture's height and the slant is rounded onto a grid of
 * thousandths. editLabels formats the four values for the labels above the picture.
 */
#include "imaging/ImageEditKeys.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {
constexpr double kSlantGrid = 1000.0; // steps of 0.001
} // namespace

std::optional<EditKeyBinding> editKeyBinding(int key)
{
    const auto found = std::find_if(kEditKeys.begin(), kEditKeys.end(), [key](const auto &b) { return b.key == key; });
    return found == kEditKeys.end() ? std::nullopt : std::optional(*found);
}

EditStep editStep(Qt::KeyboardModifiers modifiers)
{
    // Without Shift the step is the smallest, whether or not Control is held.
    if (!(modifiers & Qt::ShiftModifier))
        return {1, 0.001};
    if (!(modifiers & Qt::ControlModifier))
        return {10, 0.01};
    return {100, 0.1};
}

EditSettings applyEditKey(EditSettings settings, int key, Qt::KeyboardModifiers modifiers, int64_t pictureHeight)
{
    const std::optional<EditKeyBinding> binding = editKeyBinding(key);
    if (!binding)
        return settings;
    const EditStep step = editStep(modifiers);
    // Line keys move by the binding's amount alone, never by the step; for example, bottom 490 on
    // a 500-row picture plus ">" (+20) gives 510, clamped to 500.
    const auto movedLine = [&](int64_t line) { return std::clamp<int64_t>(line + binding->amount, 0, pictureHeight); };
    switch (binding->target) {
    case EditTarget::Shift:
        settings.horizontalShift += binding->amount * step.shift;
        break;
    case EditTarget::Slant:
        // + 0.0 turns a rounded -0 into 0, which the label shows without a sign.
        settings.horizontalSlant =
            std::round((settings.horizontalSlant + binding->amount * step.slant) * kSlantGrid) / kSlantGrid + 0.0;
        break;
    case EditTarget::TopLine:
        settings.topLine = movedLine(settings.topLine);
        break;
    case EditTarget::BottomLine:
        settings.bottomLine = movedLine(settings.bottomLine);
        break;
    }
    return settings;
}

EditLabels editLabels(const EditSettings &settings)
{
    return {
        QStringLiteral("Horz: %1").arg(settings.horizontalShift),
        QStringLiteral("Slant: %1").arg(QString::number(settings.horizontalSlant, 'g', QLocale::FloatingPointShortest)),
        QStringLiteral("Top: %1").arg(settings.topLine), QStringLiteral("Bottom: %1").arg(settings.bottomLine)};
}

} // namespace rv
