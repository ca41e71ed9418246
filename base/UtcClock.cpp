/*
 * Wraps QDateTime::currentDateTimeUtc in a callable that asks the system afresh on each call.
 */
#include "base/UtcClock.h"

namespace rv {

UtcClock systemUtcClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace rv
