#include "base/Log.h"

namespace rv {

// Debug lines are off until switched on; info and warnings are shown.
Q_LOGGING_CATEGORY(lcApp, "rivadur.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReceive, "rivadur.receive", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReception, "rivadur.reception", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLinks, "rivadur.links", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLogbook, "rivadur.logbook", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrefs, "rivadur.prefs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSchedule, "rivadur.schedule", QtInfoMsg)
Q_LOGGING_CATEGORY(lcImaging, "rivadur.imaging", QtInfoMsg)

void applyLoggingRules(bool verbose)
{
    QLoggingCategory::setFilterRules(QString::fromLatin1(verbose ? kVerboseLoggingRule : kQuietQtLoggingRule));
}

} // namespace rv
