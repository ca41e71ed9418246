#pragma once

#include "base/Settings.h"
#include "base/SingleWindow.h"
#include "base/WindowLife.h"

#include <QMainWindow>

#include <functional>
#include <vector>

namespace rv {

// What closing the Preferences window asks of the rest of the program, in the
// order the close step calls them; a step left empty is skipped.
struct PreferencesCloseSteps {
    std::function<void()> openReceiverLink;
    std::function<void()> openAudioStream;
    std::function<void()> writePreferences;
    std::function<void()> applyCustomFilter;
};

// The Preferences window: the receiver link, clipboard copy, satellite
// elevations, custom filter, automatic logging, tooltips, the version check at
// start-up, the programmable schedule's early start and the tuning command.
// Each control that edits a setting is bound to it by one row of
// `preferencesControls()` (prefs/PreferencesControls.h), from which showing,
// the handlers and storing follow. It works on copies: opening copies the
// settings into the window's edits, which the controls show and each
// control's handler changes, and every close stores the edits, re-opens the
// receiver link and writes the preferences file. There is no way to discard
// an edit.
class PreferencesWindow : public QMainWindow {
    Q_OBJECT

public:
    // `settings` are the settings it edits; `closeSteps` what its close asks
    // of the rest of the program.
    PreferencesWindow(WindowCreation, Settings &settings, PreferencesCloseSteps closeSteps = {});

    // Copies the settings into the controls.
    void openStep();

private:
    // Stores the edits into the settings and runs the close steps; the same
    // on every close, quitting or not.
    void closeStep();
    // The open step: copies the settings into the edits and shows them.
    void loadSettings(const Settings &settings);
    // The close step: stores the edits into the settings, each under its
    // repair rule as the preferences file reads it back, and runs the steps in
    // their places.
    void storeSettings(Settings &settings, const PreferencesCloseSteps &steps);
    // Makes the controls from their rows (preferencesControls()), each named
    // by its object name, by which the window and the tests reach it.
    void createControls(QWidget *form);
    // Each bound control writes its changes to the edits; the custom-filter
    // box and the popup also run their rules.
    void bindHandlers();
    // The length and decay fields take part only while custom filtering is on.
    void enableFilterFields(bool customFilter);
    // Shows the link controls of the receiver-control type in the edits.
    void showControlsOfLinkType();

    Settings &m_settings;
    PreferencesCloseSteps m_closeSteps;
    Settings m_edits; // the settings as edited since the window opened
    // The control each row of preferencesControls() made, in the rows' order.
    std::vector<QWidget *> m_controls;
    WindowLife m_life;
};

} // namespace rv
