// The receive window's adjustment and switch controls, the menu commands
// that do the same, the window's step of the menu-enabling pass and the
// controls' help texts.
#include "receive/ReceiveWindow.h"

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

void ReceiveWindow::SetSlant(double slantFactor)
{
    m_settings.receive.slantFactor = slantFactor;
    UpdateFaxSettings();
}

void ReceiveWindow::SetSlantAndRepaint(double slantFactor)
{
    SetSlant(slantFactor);
    m_forceInvalidate = 1;
}

void ReceiveWindow::slantLeftALittle()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantButtonStep);
}
void ReceiveWindow::slantLeft()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantMoreStep);
}
void ReceiveWindow::slantLeftALot()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantMostStep);
}
void ReceiveWindow::slantRightALittle()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantButtonStep);
}
void ReceiveWindow::slantRight()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantMoreStep);
}
void ReceiveWindow::slantRightALot()
{
    SetSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantMostStep);
}
void ReceiveWindow::resetSlant()
{
    SetSlantAndRepaint(Step::kNoSlant);
}

bool ReceiveWindow::_ControlSlantLeft_Action()
{
    SetSlant(m_settings.receive.slantFactor + Step::kSlantMenuStep);
    return true;
}

bool ReceiveWindow::_ControlSlantLeftMore_Action()
{
    SetSlant(m_settings.receive.slantFactor + Step::kSlantMoreStep);
    return true;
}

bool ReceiveWindow::_ControlSlantLeftMost_Action()
{
    SetSlant(m_settings.receive.slantFactor + Step::kSlantMostStep);
    return true;
}

bool ReceiveWindow::_ControlSlantRight_Action()
{
    SetSlant(m_settings.receive.slantFactor - Step::kSlantMenuStep);
    return true;
}

bool ReceiveWindow::_ControlSlantRightMore_Action()
{
    SetSlant(m_settings.receive.slantFactor - Step::kSlantMoreStep);
    return true;
}

bool ReceiveWindow::_ControlSlantRightMost_Action()
{
    SetSlant(m_settings.receive.slantFactor - Step::kSlantMostStep);
    return true;
}

// ---- Offset ------------------------------------------------------------------

void ReceiveWindow::SetOffset(int64_t newOffset)
{
    m_session.SetOffset(newOffset);
    ShowSlantAndOffset();
}

void ReceiveWindow::SetOffsetAndRepaint(int64_t newOffset)
{
    SetOffset(newOffset);
    m_forceInvalidate = 1;
}

void ReceiveWindow::shiftLeftALittle()
{
    SetOffsetAndRepaint(m_session.fax().offset + Step::kShiftStep);
}
void ReceiveWindow::shiftLeft()
{
    SetOffsetAndRepaint(m_session.fax().offset + Step::kShiftMoreStep);
}
void ReceiveWindow::shiftLeftALot()
{
    SetOffsetAndRepaint(m_session.fax().offset + Step::kShiftMostStep);
}
void ReceiveWindow::shiftRightALittle()
{
    SetOffsetAndRepaint(m_session.fax().offset - Step::kShiftStep);
}
void ReceiveWindow::shiftRight()
{
    SetOffsetAndRepaint(m_session.fax().offset - Step::kShiftMoreStep);
}
void ReceiveWindow::shiftRightALot()
{
    SetOffsetAndRepaint(m_session.fax().offset - Step::kShiftMostStep);
}
void ReceiveWindow::resetOffset()
{
    SetOffsetAndRepaint(0);
}

bool ReceiveWindow::_ControlShiftLeft_Action()
{
    SetOffset(m_session.fax().offset + Step::kShiftStep);
    return true;
}

bool ReceiveWindow::_ControlShiftLeftMore_Action()
{
    SetOffset(m_session.fax().offset + Step::kShiftMoreStep);
    return true;
}

// The item carries an index, which the command does not need.
bool ReceiveWindow::_ControlShiftLeftMost_Action(int64_t)
{
    SetOffset(m_session.fax().offset + Step::kShiftMostStep);
    return true;
}

bool ReceiveWindow::_ControlShiftRight_Action()
{
    SetOffset(m_session.fax().offset - Step::kShiftStep);
    return true;
}

bool ReceiveWindow::_ControlShiftRightMore_Action()
{
    SetOffset(m_session.fax().offset - Step::kShiftMoreStep);
    return true;
}

bool ReceiveWindow::_ControlShiftRightMost_Action()
{
    SetOffset(m_session.fax().offset - Step::kShiftMostStep);
    return true;
}

// ---- Showing the settings ------------------------------------------------------

// The controls only show the settings: each takes its setting's value here,
// under a signal blocker so that no handler runs, and each handler writes the
// one setting its control changes.
void ReceiveWindow::displaySettings()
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
    showRow(modePopup, ReceiveSettings::faxTypeChoices.rowOf(receive.faxType));
    showRow(iocPopup, ReceiveSettings::iocChoices.rowOf(receive.indexOfCooperation));
    showRow(lpmPopup, ReceiveSettings::lpmChoices.rowOf(receive.linesPerMinute));
    showRow(saveFormatPopup, SavingSettings::saveFormatChoices.rowOf(m_settings.saving.saveFormat));
    showFlag(invertBox, receive.invertFax);
    showFlag(autoModeBox, receive.autoMode);
    showFlag(autoSaveBox, receive.autoSave);
    showFlag(freeRunBox, receive.freeRun);
    showFlag(rangeCorrectionBox, m_settings.satellite.rangeCorrection);
    ShowSlantAndOffset();
}

// ---- Popup menus -------------------------------------------------------------

void ReceiveWindow::modeChosen()
{
    m_settings.receive.faxType = ReceiveSettings::faxTypeChoices.valueOf(modePopup->currentIndex());
    UpdateFaxSettings();
}

// The IOC only matters to painting and saving, which read it when they run.
void ReceiveWindow::iocChosen()
{
    m_settings.receive.indexOfCooperation = ReceiveSettings::iocChoices.valueOf(iocPopup->currentIndex());
}

void ReceiveWindow::lpmChosen()
{
    m_settings.receive.linesPerMinute = ReceiveSettings::lpmChoices.valueOf(lpmPopup->currentIndex());
    m_session.SetFaxLPM();
}

void ReceiveWindow::saveFormatChosen()
{
    m_settings.saving.saveFormat = SavingSettings::saveFormatChoices.valueOf(saveFormatPopup->currentIndex());
}

// ---- Switches ------------------------------------------------------------------

void ReceiveWindow::autoModeToggled()
{
    m_settings.receive.autoMode = autoModeBox->isChecked();
    UpdateFaxSettings();
}

// Only the save step reads it.
void ReceiveWindow::autoSaveToggled()
{
    m_settings.receive.autoSave = autoSaveBox->isChecked();
}

void ReceiveWindow::invertToggled()
{
    m_settings.receive.invertFax = invertBox->isChecked();
    UpdateFaxSettings();
}

void ReceiveWindow::freeRunToggled()
{
    m_settings.receive.freeRun = freeRunBox->isChecked();
    UpdateFaxSettings();
}

// Read when the receiver link reports a satellite's range.
void ReceiveWindow::rangeCorrectionToggled()
{
    m_settings.satellite.rangeCorrection = rangeCorrectionBox->isChecked();
}

// A menu toggle flips its switch; the box shows the new state.
void ReceiveWindow::ToggleSwitch(bool &on)
{
    on = !on;
    displaySettings();
}

bool ReceiveWindow::_ControlAuto_Action()
{
    ToggleSwitch(m_settings.receive.autoMode);
    UpdateFaxSettings();
    return true;
}

bool ReceiveWindow::_ControlAutoSave_Action()
{
    ToggleSwitch(m_settings.receive.autoSave);
    return true;
}

bool ReceiveWindow::_ControlInvert_Action()
{
    ToggleSwitch(m_settings.receive.invertFax);
    UpdateFaxSettings();
    return true;
}

bool ReceiveWindow::_ControlFreeRun_Action()
{
    ToggleSwitch(m_settings.receive.freeRun);
    UpdateFaxSettings();
    return true;
}

// ---- Gain, slant label, schedule and frequency -------------------------------

// The slider runs from 0 to 100 and reports every value while dragged.
void ReceiveWindow::inputGainMoved()
{
    SetInputGainLevel(inputGainSlider->value() / 100.0);
}

// Copies the slant as shown, in the unit a broadcast's skew uses; the click
// is left to the label.
bool ReceiveWindow::copySlantText(int, int)
{
    QGuiApplication::clipboard()->setText(FaxSettings::slantLabelText(m_settings.receive.slantFactor));
    return false;
}

void ReceiveWindow::openSchedule()
{
    emit scheduleWindowRequested();
}

void ReceiveWindow::setFrequencyText(const QString &text)
{
    frequencyField->setText(text);
}

void ReceiveWindow::frequencyEdited()
{
    m_session.setFrequencyText(frequencyField->text());
}

// Forgets the broadcast chosen for logging and the frequency for file names.
void ReceiveWindow::clearFrequency()
{
    m_session.forgetBroadcastForLogging();
    frequencyField->clear();
}

// ---- Menu enabling -------------------------------------------------------------

void ReceiveWindow::Event_EnableMenuItems()
{
    const ReceiveMenuStates states =
        ReceiveMenuStates::from(m_settings.receive, m_session.decodingAudioFile() || readingAudioFile(),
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
