#include "receive/ControlsLayout.h"

namespace rv {

const QStringList &ControlsLayout::panelControlNames()
{
    static const QStringList names = {
        "PushButton1",
        "PushButton10",
        "PushButton11",
        "PushButton12",
        "PushButton2",
        "PushButton3",
        "PushButton4",
        "PushButton5",
        "PushButton6",
        "PushButton7",
        "PushButton8",
        "PushButton9",
        "PushButtonClear",
        "PushButtonSave",
        "PushButtonStart",
        "PushButtonStop",
        "PushButtonZoomIn",
        "PushButtonZoomOut",
        "PopupMenuIOC",
        "PopupMenuMode",
        "Label1",
        "Label10",
        "Label11",
        "Label12",
        "Label13",
        "Label9",
        "LabelMaxFreq",
        "LabelOffset",
        "LabelSlant",
        "SpectrumCanvas",
        "SoundInputPopupMenu",
        "CheckBoxAutoMode",
        "CheckBoxAutoSave",
        "CheckBoxFreeRun",
        "CheckBoxInvert",
        "VolumeProgressBar",
        "InputGainSlider",
        "SaveFormatPopupMenu",
        "PushButtonSked",
        "PushButton13",
        "PushButton14",
        "PopupMenuRotation",
        "TextFieldFrequency",
        "PushButtonVoid",
        "PopupMenuLPM",
        "CheckBoxRangeCorrection",
        "PushButtonZoomReset",
        "Label14",
        "Label15",
        "LabelDebugInfo",
    };
    return names;
}

ImageFrames ControlsLayout::hidden(const ImageFrames &f)
{
    ImageFrames out;
    out.canvas = QRect(0, 0, f.canvas.width() + kLeftMargin, f.canvas.height() + kPanelHeight);
    out.verticalScrollBar =
        QRect(f.verticalScrollBar.left(), 0, f.verticalScrollBar.width(), f.verticalScrollBar.height() + kPanelHeight);
    out.horizontalScrollBar = QRect(0, f.horizontalScrollBar.top(), f.horizontalScrollBar.width() + kLeftMargin,
                                    f.horizontalScrollBar.height());
    return out;
}

ImageFrames ControlsLayout::shown(const ImageFrames &f)
{
    ImageFrames out;
    out.canvas = QRect(kLeftMargin, kPanelHeight, f.canvas.width() - kLeftMargin, f.canvas.height() - kPanelHeight);
    out.verticalScrollBar = QRect(f.verticalScrollBar.left(), kPanelHeight, f.verticalScrollBar.width(),
                                  f.verticalScrollBar.height() - kPanelHeight);
    out.horizontalScrollBar = QRect(kLeftMargin, f.horizontalScrollBar.top(),
                                    f.horizontalScrollBar.width() - kLeftMargin, f.horizontalScrollBar.height());
    return out;
}

QString ControlsLayout::menuText(bool controlsHidden)
{
    return controlsHidden ? QStringLiteral("Show Controls") : QStringLiteral("Hide Controls");
}

} // namespace rv
