// The receive window's adjustment and switch controls, the menu commands
// that do the same and the window's step of the menu-enabling pass (the
// controls' help texts are in ReceiveHelpTexts.cpp).
#include "receive/ReceiveWindow.h"

#include "receive/FaxAdjustments.h"
#include "receive/ReceiveMenuStates.h"
#include "reception/FaxSettings.h"

#include "base/NamedPopup.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

namespace rv {

using Step = FaxAdjustments;

// ---- Slant -------------------------------------------------------------------

void ReceiveWindow::setSlant(double slantFactor)
{
    m_settings.receive.slantFactor = slantFactor;
    applyFaxSettings();
}

void ReceiveWindow::setSlantAndRepaint(double slantFactor)
{
    setSlant(slantFactor);
    m_owedRepaints = 1;
}

void ReceiveWindow::slantLeftALittle()
{
    setSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantButtonStep);
}
void ReceiveWindow::slantLeft()
{
    setSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantMoreStep);
}
void ReceiveWindow::slantLeftALot()
{
    setSlantAndRepaint(m_settings.receive.slantFactor + Step::kSlantMostStep);
}
void ReceiveWindow::slantRightALittle()
{
    setSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantButtonStep);
}
void ReceiveWindow::slantRight()
{
    setSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantMoreStep);
}
void ReceiveWindow::slantRightALot()
{
    setSlantAndRepaint(m_settings.receive.slantFactor - Step::kSlantMostStep);
}
void ReceiveWindow::resetSlant()
{
    setSlantAndRepaint(Step::kNoSlant);
}

bool ReceiveWindow::slantLeftCommand()
{
    setSlant(m_settings.receive.slantFactor + Step::kSlantMenuStep);
    return true;
}

bool ReceiveWindow::slantLeftMoreCommand()
{
    setSlant(m_settings.receive.slantFactor + Step::kSlantMoreStep);
    return true;
}

bool ReceiveWindow::slantLeftMostCommand()
{
    setSlant(m_settings.receive.slantFactor + Step::kSlantMostStep);
    return true;
}

bool ReceiveWindow::slantRightCommand()
{
    setSlant(m_settings.receive.slantFactor - Step::kSlantMenuStep);
    return true;
}

bool ReceiveWindow::slantRightMoreCommand()
{
    setSlant(m_settings.receive.slantFactor - Step::kSlantMoreStep);
    return true;
}

bool ReceiveWindow::slantRightMostCommand()
{
    setSlant(m_settings.receive.slantFactor - Step::kSlantMostStep);
    return true;
}

// ---- Offset ------------------------------------------------------------------

void ReceiveWindow::setOffset(int64_t newOffset)
{
    m_session.setOffset(newOffset);
    showSlantAndOffset();
}

void ReceiveWindow::setOffsetAndRepaint(int64_t newOffset)
{
    setOffset(newOffset);
    m_owedRepaints = 1;
}

void ReceiveWindow::shiftLeftALittle()
{
    setOffsetAndRepaint(m_session.fax().offset + Step::kShiftStep);
}
void ReceiveWindow::shiftLeft()
{
    setOffsetAndRepaint(m_session.fax().offset + Step::kShiftMoreStep);
}
void ReceiveWindow::shiftLeftALot()
{
    setOffsetAndRepaint(m_session.fax().offset + Step::kShiftMostStep);
}
void ReceiveWindow::shiftRightALittle()
{
    setOffsetAndRepaint(m_session.fax().offset - Step::kShiftStep);
}
void ReceiveWindow::shiftRight()
{
    setOffsetAndRepaint(m_session.fax().offset - Step::kShiftMoreStep);
}
void ReceiveWindow::shiftRightALot()
{
    setOffsetAndRepaint(m_session.fax().offset - Step::kShiftMostStep);
}
void ReceiveWindow::resetOffset()
{
    setOffsetAndRepaint(0);
}

bool ReceiveWindow::shiftLeftCommand()
{
    setOffset(m_session.fax().offset + Step::kShiftStep);
    return true;
}

bool ReceiveWindow::shiftLeftMoreCommand()
{
    setOffset(m_session.fax().offset + Step::kShiftMoreStep);
    return true;
}

// The item carries an index, which the command does not need.
bool ReceiveWindow::shiftLeftMostCommand(int64_t)
{
    setOffset(m_session.fax().offset + Step::kShiftMostStep);
    return true;
}

bool ReceiveWindow::shiftRightCommand()
{
    setOffset(m_session.fax().offset - Step::kShiftStep);
    return true;
}

bool ReceiveWindow::shiftRightMoreCommand()
{
    setOffset(m_session.fax().offset - Step::kShiftMoreStep);
    return true;
}

bool ReceiveWindow::shiftRightMostCommand()
{
    setOffset(m_session.fax().offset - Step::kShiftMostStep);
    return true;
}

// ---- Showing the settings ------------------------------------------------------

// The controls only show the settings: each takes its setting's value here,
// under a signal blocker so that no handler runs, and each handler writes the
// one setting its control changes.
void ReceiveWindow::displaySettings()
{
    const auto showFlag = [](QCheckBox *box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    const ReceiveSettings &receive = m_settings.receive;
    showPopupRow(modePopup, ReceiveSettings::faxTypeChoices.rowOf(receive.faxType));
    showPopupRow(iocPopup, ReceiveSettings::iocChoices.rowOf(receive.indexOfCooperation));
    showPopupRow(lpmPopup, ReceiveSettings::lpmChoices.rowOf(receive.linesPerMinute));
    showPopupRow(saveFormatPopup, SavingSettings::saveFormatChoices.rowOf(m_settings.saving.saveFormat));
    showFlag(invertBox, receive.invertFax);
    showFlag(autoModeBox, receive.autoMode);
    showFlag(autoSaveBox, receive.autoSave);
    showFlag(freeRunBox, receive.freeRun);
    showFlag(rangeCorrectionBox, m_settings.satellite.rangeCorrection);
    showSlantAndOffset();
}

// ---- Popup menus -------------------------------------------------------------

void ReceiveWindow::modeChosen()
{
    m_settings.receive.faxType = ReceiveSettings::faxTypeChoices.valueOf(modePopup->currentIndex());
    applyFaxSettings();
}

// The IOC only matters to painting and saving, which read it when they run.
void ReceiveWindow::iocChosen()
{
    m_settings.receive.indexOfCooperation = ReceiveSettings::iocChoices.valueOf(iocPopup->currentIndex());
}

void ReceiveWindow::lpmChosen()
{
    m_settings.receive.linesPerMinute = ReceiveSettings::lpmChoices.valueOf(lpmPopup->currentIndex());
    m_session.sendLinesPerMinute();
}

void ReceiveWindow::saveFormatChosen()
{
    m_settings.saving.saveFormat = SavingSettings::saveFormatChoices.valueOf(saveFormatPopup->currentIndex());
}

// ---- Switches ------------------------------------------------------------------

void ReceiveWindow::autoModeToggled()
{
    m_settings.receive.autoMode = autoModeBox->isChecked();
    applyFaxSettings();
}

// Only the save step reads it.
void ReceiveWindow::autoSaveToggled()
{
    m_settings.receive.autoSave = autoSaveBox->isChecked();
}

void ReceiveWindow::invertToggled()
{
    m_settings.receive.invertFax = invertBox->isChecked();
    applyFaxSettings();
}

void ReceiveWindow::freeRunToggled()
{
    m_settings.receive.freeRun = freeRunBox->isChecked();
    applyFaxSettings();
}

// Read when the receiver link reports a satellite's range.
void ReceiveWindow::rangeCorrectionToggled()
{
    m_settings.satellite.rangeCorrection = rangeCorrectionBox->isChecked();
}

// A menu toggle flips its switch; the box shows the new state.
void ReceiveWindow::toggleSwitch(bool &on)
{
    on = !on;
    displaySettings();
}

bool ReceiveWindow::autoModeCommand()
{
    toggleSwitch(m_settings.receive.autoMode);
    applyFaxSettings();
    return true;
}

bool ReceiveWindow::autoSaveCommand()
{
    toggleSwitch(m_settings.receive.autoSave);
    return true;
}

bool ReceiveWindow::invertCommand()
{
    toggleSwitch(m_settings.receive.invertFax);
    applyFaxSettings();
    return true;
}

bool ReceiveWindow::freeRunCommand()
{
    toggleSwitch(m_settings.receive.freeRun);
    applyFaxSettings();
    return true;
}

// ---- Gain, slant label, schedule and frequency -------------------------------

// The slider runs from 0 to 100 and reports every value while dragged.
void ReceiveWindow::inputGainMoved()
{
    setInputGainLevel(inputGainSlider->value() / 100.0);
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

void ReceiveWindow::enableMenuItems()
{
    const ReceiveMenuStates states =
        ReceiveMenuStates::from(m_settings.receive,
                                {.decodingAudioFile = m_session.audioFile().decoding() || readingAudioFile(),
                                 .listingSoundDevices = m_session.input().listingDevices(),
                                 .viewingSwitchedOn = m_savedImages.switchedOn(),
                                 .savedImageCount = m_savedImages.images().size()});
    for (const auto &[item, checked] : states.checkMarks) {
        QAction *action = menuCommandAction(qPrintable(item));
        action->setCheckable(true);
        action->setChecked(checked);
    }
    for (const auto &[item, enabled] : states.enabled)
        menuCommandAction(qPrintable(item))->setEnabled(enabled);
}

} // namespace rv
