#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>

namespace rv {

// One reception to be logged, as the store keeps it until the logbook takes it.
struct LogbookEntry {
    QString callsign, station, country, timestamp, timestampEnd;
    double freq = 0;
    QString notes;

    bool operator==(const LogbookEntry &) const = default;
};

using LogbookEntries = std::deque<LogbookEntry>;

// The file that keeps entries the logbook could not take yet, from one run to
// the next: a small JSON text whose entries carry the logbook's column names,
// so that a user can read what waits.
QByteArray encodeKeptEntries(const LogbookEntries &entries);
// The entries of such a file, in their order; nothing, with the reason in
// `error`, when it is not one.
std::optional<LogbookEntries> decodeKeptEntries(const QByteArray &bytes, QString &error);

// A file that cannot be used moved aside, so that nothing overwrites it.
struct MovedAside {
    QString path;  // where the file is now; empty when it could not be moved
    QString error; // why it could not be moved
};

// Renames `path` to `path` + ".damaged-" and the UTC time (with "-2", "-3"...
// when that name is taken), never over another file, and takes its SQLite
// companions (journal, write-ahead log, shared memory) along under the same
// new name, so that no new file of the old name meets them.
MovedAside moveAsideAsDamaged(const QString &path, const QDateTime &utcNow);

} // namespace rv
