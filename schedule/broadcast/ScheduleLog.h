#pragma once

#include <QLoggingCategory>

namespace rv {
// Diagnostics of the schedules and of tuning from them.
Q_DECLARE_LOGGING_CATEGORY(lcSchedule)
} // namespace rv
