#pragma once

#include "base/Settings.h"

#include <QRect>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace rv {

// Where a setting lives in a Settings: the address of its member there.
using SettingPlace = std::function<const void *(const Settings &)>;

struct PreferencesControl;

// How a control edits its setting: the control of its kind that it makes,
// the setting, and the conversion each way (`edits<QCheckBox>(...)`).
struct SettingBinding {
    SettingPlace setting;
    // How a message names the setting, "SavingSettings::folderPerDay, field 37";
    // empty for a member that has no row in its area's table.
    std::string described;
    // Makes the control of the binding's kind for `row` on `form`.
    std::function<QWidget *(QWidget *form, const PreferencesControl &row)> make;
    // Shows the setting of `settings` in `control`, which the binding made.
    std::function<void(QWidget *control, const Settings &settings)> show;
    // Makes each change of `control` write its setting into `edits`, through
    // a guarded handler named after the control and its event.
    std::function<void(QWidget *control, QObject *context, Settings &edits)> bindEdit;
    // Stores the setting of `edits` into `settings` under its repair rule, as
    // the preferences record would read it back.
    std::function<void(Settings &settings, const Settings &edits)> store;
};

// One control of the Preferences window and the setting it edits, one row of
// preferencesControls(), from which the window makes the control, shows the
// setting, binds its handler and stores it at the close.
struct PreferencesControl {
    const char *name; // the control's object name
    QRect frame;      // in the form
    // A check box's own text; for a field or a popup, the text of a label on
    // `captionFrame` named after the control ("sendPortCaption" for
    // "sendPortField").
    const char *caption = nullptr;
    QRect captionFrame = {};
    // What a screen reader calls it where its caption says too little.
    const char *spokenName = nullptr;
    QStringList rows = {};       // a popup's rows
    bool choosesTheLink = false; // stored only after the link was re-opened with the new ports
    SettingBinding edits;
};

// The name of the label that captions the control `name`: its name with
// "Caption" in place of "Field" ("sendPortCaption").
QString captionName(const char *name);

// The Preferences window's controls, each editing a setting, in the order the
// window makes them and the close step stores them.
const std::vector<PreferencesControl> &preferencesControls();

// The settings that have no control in the Preferences window: other windows
// edit them, or nothing does.
const std::vector<SettingPlace> &settingsWithoutPreferencesControl();

} // namespace rv
