// The receive window's adjustment and switch controls, the menu commands
// that do the same, the window's step of the menu-enabling pass and the
// controls' help texts.
#include "receive/Window1.h"

#include "receive/FaxAdjustments.h"
#include "receive/ReceiveMenuStates.h"
#include "reception/FaxSettings.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

namespace rv {

using Step = FaxAdjustments;

// ---- Slant -------------------------------------------------------------------

void Window1::SetSlant(double slantFactor)
{
    m_settings.receive.slantFactor = slantFactor;
    UpdateFaxSettings();
}

void Window1::SetSlantAndRepaint(double slantFactor)
{
    SetSlant(slantFactor);
    m_forceInvalidate = 1;
}

void Window1::PushButton4_Action()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantButtonStep);
}
void Window1::PushButton5_Action()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantMoreStep);
}
void Window1::PushButton6_Action()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantMostStep);
}
void Window1::PushButton1_Action()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantButtonStep);
}
void Window1::PushButton2_Action()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantMoreStep);
}
void Window1::PushButton3_Action()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantMostStep);
}
void Window1::PushButton13_Action()
{
    SetSlantAndRepaint(Step::kNoSlant);
}

bool Window1::_ControlSlantLeft_Action()
{
    SetSlant(m_settings.receive.slantFactor + Step::kSlantMenuStep);
    return true;
}

bool Window1::_ControlSlantLeftMore_Action()
{
    SetSlant(m_settings.receive.slantFactor + Step::kSlantMoreStep);
    return true;
}

bool Window1::_ControlSlantLeftMost_Action()
{
    SetSlant(m_settings.receive.slantFactor + Step::kSlantMostStep);
    return true;
}

bool Window1::_ControlSlantRight_Action()
{
    SetSlant(m_settings.receive.slantFactor - Step::kSlantMenuStep);
    return true;
}

bool Window1::_ControlSlantRightMore_Action()
{
    SetSlant(m_settings.receive.slantFactor - Step::kSlantMoreStep);
    return true;
}

bool Window1::_ControlSlantRightMost_Action()
{
    SetSlant(m_settings.receive.slantFactor - Step::kSlantMostStep);
    return true;
}

// ---- Offset ------------------------------------------------------------------

void Window1::SetOffset(int64_t newOffset)
{
    m_session.SetOffset(newOffset);
    ShowSlantAndOffset();
}

void Window1::SetOffsetAndRepaint(int64_t newOffset)
{
    SetOffset(newOffset);
    m_forceInvalidate = 1;
}

void Window1::PushButton10_Action()
{
    SetOffsetAndRepaint(receivedFax().offset + Step::kShiftStep);
}
void Window1::PushButton11_Action()
{
    SetOffsetAndRepaint(receivedFax().offset + Step::kShiftMoreStep);
}
void Window1::PushButton12_Action()
{
    SetOffsetAndRepaint(receivedFax().offset + Step::kShiftMostStep);
}
void Window1::PushButton7_Action()
{
    SetOffsetAndRepaint(receivedFax().offset - Step::kShiftStep);
}
void Window1::PushButton8_Action()
{
    SetOffsetAndRepaint(receivedFax().offset - Step::kShiftMoreStep);
}
void Window1::PushButton9_Action()
{
    SetOffsetAndRepaint(receivedFax().offset - Step::kShiftMostStep);
}
void Window1::PushButton14_Action()
{
    SetOffsetAndRepaint(0);
}

bool Window1::_ControlShiftLeft_Action()
{
    SetOffset(receivedFax().offset + Step::kShiftStep);
    return true;
}

bool Window1::_ControlShiftLeftMore_Action()
{
    SetOffset(receivedFax().offset + Step::kShiftMoreStep);
    return true;
}

// The item carries an index, which the command does not need.
bool Window1::_ControlShiftLeftMost_Action(int64_t)
{
    SetOffset(receivedFax().offset + Step::kShiftMostStep);
    return true;
}

bool Window1::_ControlShiftRight_Action()
{
    SetOffset(receivedFax().offset - Step::kShiftStep);
    return true;
}

bool Window1::_ControlShiftRightMore_Action()
{
    SetOffset(receivedFax().offset - Step::kShiftMoreStep);
    return true;
}

bool Window1::_ControlShiftRightMost_Action()
{
    SetOffset(receivedFax().offset - Step::kShiftMostStep);
    return true;
}

// ---- Showing the settings ------------------------------------------------------

// The controls only show the settings: each takes its setting's value here,
// under a signal blocker so that no handler runs, and each handler writes the
// one setting its control changes.
void Window1::displaySettings()
{
    const auto showRow = [](QComboBox *popup, int row) {
        const QSignalBlocker quiet(popup);
        popup->setCurrentIndex(row);
    };
    const auto showFlag = [](QCheckBox *box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    const ReceiveSettings &receive = m_settings.receive;
    showRow(PopupMenuMode(), ReceiveSettings::faxTypeChoices.rowOf(receive.faxType));
    showRow(PopupMenuIOC(), ReceiveSettings::iocChoices.rowOf(receive.indexOfCooperation));
    showRow(PopupMenuLPM(), ReceiveSettings::lpmChoices.rowOf(receive.linesPerMinute));
    showRow(SaveFormatPopupMenu(), SavingSettings::saveFormatChoices.rowOf(m_settings.saving.saveFormat));
    showFlag(CheckBoxInvert(), receive.invertFax);
    showFlag(CheckBoxAutoMode(), receive.autoMode);
    showFlag(CheckBoxAutoSave(), receive.autoSave);
    showFlag(CheckBoxFreeRun(), receive.freeRun);
    showFlag(CheckBoxRangeCorrection(), m_settings.satellite.rangeCorrection);
    ShowSlantAndOffset();
}

// ---- Popup menus -------------------------------------------------------------

void Window1::PopupMenuMode_Change()
{
    m_settings.receive.faxType = ReceiveSettings::faxTypeChoices.valueOf(PopupMenuMode()->currentIndex());
    UpdateFaxSettings();
}

// The IOC only matters to painting and saving, which read it when they run.
void Window1::PopupMenuIOC_Change()
{
    m_settings.receive.indexOfCooperation = ReceiveSettings::iocChoices.valueOf(PopupMenuIOC()->currentIndex());
}

void Window1::PopupMenuLPM_Change()
{
    m_settings.receive.linesPerMinute = ReceiveSettings::lpmChoices.valueOf(PopupMenuLPM()->currentIndex());
    m_session.SetFaxLPM();
}

void Window1::SaveFormatPopupMenu_Change()
{
    m_settings.saving.saveFormat = SavingSettings::saveFormatChoices.valueOf(SaveFormatPopupMenu()->currentIndex());
}

// ---- Switches ------------------------------------------------------------------

void Window1::CheckBoxAutoMode_Action()
{
    m_settings.receive.autoMode = CheckBoxAutoMode()->isChecked();
    UpdateFaxSettings();
}

// Only the save step reads it.
void Window1::CheckBoxAutoSave_Action()
{
    m_settings.receive.autoSave = CheckBoxAutoSave()->isChecked();
}

void Window1::CheckBoxInvert_Action()
{
    m_settings.receive.invertFax = CheckBoxInvert()->isChecked();
    UpdateFaxSettings();
}

void Window1::CheckBoxFreeRun_Action()
{
    m_settings.receive.freeRun = CheckBoxFreeRun()->isChecked();
    UpdateFaxSettings();
}

// Read when the receiver link reports a satellite's range.
void Window1::CheckBoxRangeCorrection_Action()
{
    m_settings.satellite.rangeCorrection = CheckBoxRangeCorrection()->isChecked();
}

// A menu toggle flips its switch; the box shows the new state.
void Window1::ToggleSwitch(bool &on)
{
    on = !on;
    displaySettings();
}

bool Window1::_ControlAuto_Action()
{
    ToggleSwitch(m_settings.receive.autoMode);
    UpdateFaxSettings();
    return true;
}

bool Window1::_ControlAutoSave_Action()
{
    ToggleSwitch(m_settings.receive.autoSave);
    return true;
}

bool Window1::_ControlInvert_Action()
{
    ToggleSwitch(m_settings.receive.invertFax);
    UpdateFaxSettings();
    return true;
}

bool Window1::_ControlFreeRun_Action()
{
    ToggleSwitch(m_settings.receive.freeRun);
    UpdateFaxSettings();
    return true;
}

// ---- Gain, slant label, schedule and frequency -------------------------------

// The slider runs from 0 to 100 and reports every value while dragged.
void Window1::InputGainSlider_ValueChanged()
{
    SetInputGainLevel(InputGainSlider()->value() / 100.0);
}

// Copies the slant as shown, in the unit a broadcast's skew uses; the click
// is left to the label.
bool Window1::LabelSlant_MouseDown(int, int)
{
    QGuiApplication::clipboard()->setText(FaxSettings::slantLabelText(m_settings.receive.slantFactor));
    return false;
}

void Window1::PushButtonSked_Action()
{
    emit scheduleWindowRequested();
}

void Window1::setFrequencyText(const QString &text)
{
    TextFieldFrequency()->setText(text);
}

void Window1::TextFieldFrequency_TextChange()
{
    m_session.setFrequencyText(TextFieldFrequency()->text());
}

// Forgets the broadcast chosen for logging and the frequency for file names.
void Window1::PushButtonVoid_Action()
{
    m_session.forgetBroadcastForLogging();
    TextFieldFrequency()->clear();
}

// ---- Menu enabling -------------------------------------------------------------

void Window1::Event_EnableMenuItems()
{
    const ReceiveMenuStates states =
        ReceiveMenuStates::from(m_settings.receive, audioFile().active || readingAudioFile(),
                                m_savedImages.switchedOn(), m_savedImages.images().size());
    for (const auto &[item, checked] : states.checkMarks) {
        QAction *action = MenuCommandAction(qPrintable(item));
        action->setCheckable(true);
        action->setChecked(checked);
    }
    for (const auto &[item, enabled] : states.enabled)
        MenuCommandAction(qPrintable(item))->setEnabled(enabled);
}

} // namespace rv
