/*
 * Defines the schedule category, which shows only warnings and above by default.
 */
#include "schedule/broadcast/ScheduleLog.h"

namespace rv {
Q_LOGGING_CATEGORY(lcSchedule, "rivadur.schedule", QtWarningMsg)
} // namespace rv
