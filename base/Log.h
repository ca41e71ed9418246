#pragma once

#include <QLoggingCategory>

namespace rv {

// The program's diagnostics: one logging category per area, named
// "rivadur.<area>". Their debug lines (what each part is doing) are off unless
// switched on, with QT_LOGGING_RULES (e.g. "rivadur.links.debug=true") or the
// --verbose option; warnings (something failed) are on.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcReceive)
Q_DECLARE_LOGGING_CATEGORY(lcReception)
Q_DECLARE_LOGGING_CATEGORY(lcLinks)
Q_DECLARE_LOGGING_CATEGORY(lcLogbook)
Q_DECLARE_LOGGING_CATEGORY(lcPrefs)
Q_DECLARE_LOGGING_CATEGORY(lcSchedule)
Q_DECLARE_LOGGING_CATEGORY(lcImaging)

// The filter rule that --verbose sets: every category of the program, debug included.
inline constexpr char kVerboseLoggingRule[] = "rivadur.*=true";

// Switches the debug lines of every category on (--verbose). Rules given in
// QT_LOGGING_RULES still take precedence.
void enableVerboseLogging();

} // namespace rv
