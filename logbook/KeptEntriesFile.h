#pragma once

#include "logbook/LogbookFiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace rv {

// The file that keeps the entries waiting for the logbook from one run to the
// next, so that neither a quit nor a crash loses them. It is tried in its
// places in order (beside the logbook, then in the program's data folder) and
// one place holds them all; with no entry waiting there is no file.
class KeptEntriesFile {
public:
    // `places` gives the places in the order they are tried.
    explicit KeptEntriesFile(std::function<QStringList()> places) : m_places(std::move(places)) { }

    QStringList places() const { return m_places(); }
    // The entries kept in every place, in order. A file that cannot be read is
    // moved aside under a name with `utcNow`, and `tell` hears what became of it.
    LogbookEntries read(const QDateTime &utcNow, const std::function<void(const QString &)> &tell);
    // The entries waiting changed: the next keep() writes them.
    void changed() { m_stale = true; }
    // Makes the file hold exactly `entries` (none: no file). A failure in every
    // place leaves no file named and says why in error().
    void keep(const LogbookEntries &entries);
    // The file that holds the waiting entries now; empty when none wait, or
    // when they could not be kept.
    QString file() const { return m_in; }
    // Why the entries could not be kept, after a keep() that failed.
    QString error() const { return m_error; }

private:
    void forget();

    std::function<QStringList()> m_places;
    bool m_onDisk = false; // a kept file may exist
    bool m_stale = false;  // the waiting entries changed since they were kept
    QString m_in;
    QString m_error;
};

} // namespace rv
