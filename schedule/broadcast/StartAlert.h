#pragma once

#include "schedule/broadcast/BroadcastList.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace rv {

// The desktop notification of a start alert.
struct AlertNotification {
    QString title;
    QString subtitle;
    QString text;

    bool operator==(const AlertNotification &) const = default;
};

// What one tick of the alert shows and sends.
struct AlertTick {
    QString status; // the countdown label
    std::optional<AlertNotification> notification;
};

// The start alert of the selected broadcast: once a second it counts the
// seconds until a moment `leadSeconds` before the broadcast's start and
// announces the broadcast at that moment, every day it comes round, midnight
// included (a broadcast at 0000 with a lead of 60 is announced at 23:59:00).
// What counts is the alert moment lying after the previous tick of the same
// broadcast and lead and no later than this one, so a late tick announces it
// once. A tick later than the broadcast's start (the lead, or a few seconds
// for a busy tick, whichever is more) announces nothing: after a clock that
// jumped forward the broadcast is already on the air.
class StartAlert {
public:
    // `selected` is the selected row, or null when none is selected.
    AlertTick tick(const BroadcastRow *selected, const QDateTime &utcNow, int64_t leadSeconds);

    // Seconds from `utcNow` to the alert moment of a broadcast starting at
    // `startText` (HHMM) on the same UTC day; negative once it has passed.
    static int64_t secondsUntilAlert(const QString &startText, const QDateTime &utcNow, int64_t leadSeconds);
    static AlertNotification notificationFor(const BroadcastRow &row);
    // "<n> seconds until alert" while the count is above zero, else empty.
    static QString statusText(int64_t secondsUntilAlert);

private:
    struct Watched {
        QString broadcast;
        int64_t leadSeconds;
        int64_t tickTime; // seconds since 1970, UTC
    };
    std::optional<Watched> m_last;
};

} // namespace rv
