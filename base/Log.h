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

// Qt's own lines about a fault that the program reports in its own words:
// the JPEG reader's, which a damaged or cut-off picture sets off while the
// image editor or the satellite viewer says what is wrong with it. Off in a
// normal run, so that standard error holds the program's lines only.
inline constexpr char kQuietQtLoggingRule[] = "qt.gui.imageio.jpeg.warning=false";

// The filter rules of a run: with `verbose`, the debug lines of every
// category of the program (and Qt's lines above) on; else Qt's lines above
// off. Rules given in QT_LOGGING_RULES still take precedence.
void applyLoggingRules(bool verbose);

} // namespace rv
