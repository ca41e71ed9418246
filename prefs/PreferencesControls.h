#pragma once

#include "base/Settings.h"

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace rv {

// Where a setting lives in a Settings: the address of its member there.
using SettingPlace = std::function<const void *(const Settings &)>;

// One control of the Preferences window bound to the setting it edits: the
// control's object name, the setting, and the conversion each way. Showing
// the settings, the controls' handlers and the close step all follow from
// these rows.
struct PreferencesControl {
    const char *control;         // the control's object name
    bool choosesTheLink = false; // stored only after the link was re-opened with the new ports
    SettingPlace setting;
    // How a message names the setting, "SavingSettings::folderPerDay, field 37";
    // empty for a member that has no row in its area's table.
    std::string described;
    // Shows the setting of `settings` in `control`.
    std::function<void(QWidget *control, const Settings &settings)> show;
    // Makes each change of `control` write its setting into `edits`, through
    // a guarded handler named after the control and its event.
    std::function<void(QWidget *control, QObject *context, Settings &edits)> bindEdit;
    // Stores the setting of `edits` into `settings` under its repair rule, as
    // the preferences record would read it back.
    std::function<void(Settings &settings, const Settings &edits)> store;
};

// The Preferences window's controls that edit a setting, in the order the
// close step stores them.
const std::vector<PreferencesControl> &preferencesControls();

// The settings that have no control in the Preferences window: other windows
// edit them, or nothing does.
const std::vector<SettingPlace> &settingsWithoutPreferencesControl();

} // namespace rv
