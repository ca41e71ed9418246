/*
 * Reads and writes the file that holds the entries waiting for the logbook, across its possible
 * places. read() gathers entries from every place that exists and moves aside any file it cannot
 * decode. keep() writes all waiting entries to the first place that accepts them and deletes the
 * copies elsewhere, and forget() removes every copy when nothing waits. Two flags carry state
 * between these calls: m_onDisk says a file may exist, and m_stale, set by read() and changed(),
 * lets keep() skip rewriting entries it already wrote.
 */
#include "logbook/KeptEntriesFile.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace rv {

namespace {

// A kept-entries file larger than this is none the store wrote.
constexpr qint64 kKeptEntriesMaxBytes = 16 * 1024 * 1024;

} // namespace

LogbookEntries KeptEntriesFile::read(const QDateTime &utcNow, const std::function<void(const QString &)> &tell)
{
    LogbookEntries kept;
    // Places are read in order and their entries appended, so entries from the first place come
    // before those of the second.
    for (const QString &place : places()) {
        QFile file(place);
        if (!file.exists())
            continue;
        // Neither waits on a FIFO nor reads a device without end.
        if (const std::optional<QString> refusal = refusalToRead(place)) {
            tell(QStringLiteral("The receptions kept for the logbook cannot be read: %1").arg(*refusal));
            continue;
        }
        // Set as soon as a file is found, whether or not it decodes, so a later forget() tries to
        // delete it.
        m_onDisk = true;
        // This default reason holds only when the file opened but is over the size limit; an open
        // failure or decodeKeptEntries replaces it.
        QString error = QStringLiteral("it is too large");
        std::optional<LogbookEntries> entries;
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        else if (file.size() <= kKeptEntriesMaxBytes)
            entries = decodeKeptEntries(file.readAll(), error);
        file.close();
        if (entries) {
            kept.insert(kept.end(), entries->begin(), entries->end());
            continue;
        }
        // The unreadable file is renamed, so the next keep() cannot write over it.
        const MovedAside moved = moveAsideAsDamaged(place, utcNow);
        tell(QStringLiteral("The receptions kept for the logbook in %1 cannot be read (%2). %3")
                 .arg(place, error,
                      moved.path.isEmpty() ? QStringLiteral("The file is left as it is.")
                                           : QStringLiteral("The file is kept, unchanged, as %1.").arg(moved.path)));
    }
    // Forces the next keep() to write even unchanged entries, which merges entries found in both
    // places into one file.
    m_stale = true;
    return kept;
}

void KeptEntriesFile::keep(const LogbookEntries &entries)
{
    if (entries.empty()) {
        forget();
        return;
    }
    // Not stale: these entries are already on disk. A failed keep leaves m_stale true, so the next
    // call tries again.
    if (!m_stale)
        return;
    const QByteArray bytes = encodeKeptEntries(entries);
    const QStringList all = places();
    QStringList errors;
    for (const QString &place : all) {
        // The folder may not exist yet.
        QDir().mkpath(QFileInfo(place).path());
        const AtomicWriteResult written = AtomicFile::write(place, bytes);
        if (!written) {
            errors << QStringLiteral("%1: %2").arg(place, written.error);
            continue;
        }
        // One place holds them all.
        for (const QString &other : all)
            if (other != place && QFileInfo::exists(other))
                QFile::remove(other);
        m_in = place;
        m_onDisk = true;
        m_stale = false;
        return;
    }
    // Every place failed: file() now reports none, and m_stale stays true so the next keep()
    // retries.
    m_in.clear();
    m_error = errors.join(QStringLiteral("; "));
    qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: cannot keep the waiting entries: %1").arg(m_error);
}

void KeptEntriesFile::forget()
{
    m_in.clear();
    // If no file was thought to exist there is nothing to delete; a removal that fails sets the
    // flag back so a later forget() tries again.
    if (!std::exchange(m_onDisk, false))
        return;
    for (const QString &place : places())
        if (QFileInfo::exists(place) && !QFile::remove(place)) {
            m_onDisk = true;
            qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: cannot remove %1").arg(place);
        }
}

} // namespace rv
