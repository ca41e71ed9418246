#pragma once

#include "base/Settings.h"
#include "base/SingleWindow.h"

#include <QMainWindow>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace rv {

// What closing the Preferences window asks of the rest of the program, in the
// order the close step calls them; a step left empty is skipped.
struct PreferencesCloseSteps {
    std::function<void()> InitSdrDxInterface;
    std::function<void()> InitAudioUDPInterface;
    std::function<void()> WritePrefs;
    std::function<void()> SetCustomFilter;
};

// The Preferences window: the receiver link, clipboard copy, satellite
// elevations, custom filter, automatic logging, tooltips, the version check at
// start-up, the programmable schedule's early start and the tuning command. It works on copies: opening
// copies the settings into the window's edits, which the controls show and
// each control's handler changes, and every close stores the edits, re-opens
// the receiver link and writes the preferences file. There is no way to
// discard an edit.
class PreferencesWindow : public QMainWindow {
    Q_OBJECT

public:
    // `settings` are the settings it edits; `closeSteps` what its close asks
    // of the rest of the program.
    PreferencesWindow(WindowCreation, Settings &settings, PreferencesCloseSteps closeSteps = {});

    // Copies the settings into the controls.
    void Event_Open();
    // Stores the controls into the settings and runs the close steps; the same
    // on every close, quitting or not. Never keeps the window open.
    bool Event_CancelClose();

    // The open step: copies the settings into the edits and shows them.
    void loadSettings(const Settings &settings);
    // The close step: stores the edits into the settings, repairing the
    // numbers as the preferences file does, and runs the steps in their places.
    void storeSettings(Settings &settings, const PreferencesCloseSteps &steps);

    void CheckBoxCustomFiltering_Action(bool checked);
    void PopupMenuRigControl_Change(int row);
    // Shows the link controls of the receiver-control type in the edits.
    void SetControlVisibility();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The form's controls: the window's own (tests reach them by name).
    QLabel *LabelUdpSend = nullptr;
    QLineEdit *TextFieldUdpTxPort = nullptr;
    QLabel *LabelUdpRec = nullptr;
    QLineEdit *TextFieldUdpRxPort = nullptr;
    QCheckBox *CheckBoxAutoCopySavedToClipboard = nullptr;
    QCheckBox *CheckBoxLoopback = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TextFieldStartElevation = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *TextFieldEndElevation = nullptr;
    QLabel *Label5 = nullptr;
    QPlainTextEdit *TextAreaTuningScript = nullptr;
    QCheckBox *CheckBoxCustomFiltering = nullptr;
    QLabel *LabelLength = nullptr;
    QLabel *LabelDecay = nullptr;
    QLineEdit *TextFieldLength = nullptr;
    QLineEdit *TextFieldDecay = nullptr;
    QLabel *LabelAddress = nullptr;
    QLineEdit *TextFieldAddress = nullptr;
    QComboBox *PopupMenuRigControl = nullptr;
    QCheckBox *CheckBoxAutoLogFromSked = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *TextFieldProgSkedEarlySecs = nullptr;
    QCheckBox *CheckBoxShowTooltips = nullptr;
    QCheckBox *CheckBoxCheckForUpdates = nullptr;

    void CreateControls(QWidget *form);
    void BindHandlers();

    Settings &m_settings;
    PreferencesCloseSteps m_closeSteps;
    Settings m_edits; // the settings as edited since the window opened
};

} // namespace rv
