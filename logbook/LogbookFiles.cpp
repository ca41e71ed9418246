/*
 * Turns waiting logbook entries into a JSON document and back, and moves an unusable file aside
 * under a new name without overwriting another file. The document is one object whose "entries"
 * array holds one object per entry, keyed by the column names. Decoding reads that shape back and
 * tolerates missing fields. moveAsideAsDamaged tries numbered names in turn through
 * renameWithoutReplacing, then takes the SQLite companion files along.
 */
#include "logbook/LogbookFiles.h"

#include "base/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>

namespace rv {

namespace {

const QString kEntries = QStringLiteral("entries");
const QString kTimestamp = QStringLiteral("Timestamp");
const QString kTimestampEnd = QStringLiteral("TimestampEnd");
const QString kFreq = QStringLiteral("Freq");
const QString kCallsign = QStringLiteral("Callsign");
const QString kStation = QStringLiteral("Station");
const QString kCountry = QStringLiteral("Country");
const QString kNotes = QStringLiteral("Notes");

// JSON has no infinity or NaN: those go as their text.
QJsonValue frequencyJson(double freq)
{
    return std::isfinite(freq) ? QJsonValue(freq) : QJsonValue(QString::number(freq));
}

// Renames without replacing a file of the new name; errno tells why not.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // With RENAME_NOREPLACE the kernel refuses with EEXIST when the target exists.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the flag or the call is not supported here; any other errno is a real
    // failure and is left for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot promise it: look first.
    if (QFileInfo::exists(to)) {
        // Setting EEXIST by hand gives callers the same answer renameat2 would.
        errno = EEXIST;
        return false;
    }
    return std::rename(source.constData(), target.constData()) == 0;
}

} // namespace

QByteArray encodeKeptEntries(const LogbookEntries &entries)
{
    QJsonArray list;
    for (const LogbookEntry &entry : entries)
        list.append(QJsonObject{{kTimestamp, entry.timestamp},
                                {kTimestampEnd, entry.timestampEnd},
                                {kFreq, frequencyJson(entry.freq)},
                                {kCallsign, entry.callsign},
                                {kStation, entry.station},
                                {kCountry, entry.country},
                                {kNotes, entry.notes}});
    return QJsonDocument(QJsonObject{{kEntries, list}}).toJson();
}

std::optional<LogbookEntries> decodeKeptEntries(const QByteArray &bytes, QString &error)
{
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsing);
    // The parser's message becomes the reason.
    if (parsing.error != QJsonParseError::NoError) {
        error = parsing.errorString();
        return std::nullopt;
    }
    // A top-level array yields an empty object here, so it also ends in the "no list" error.
    const QJsonValue list = document.object().value(kEntries);
    if (!list.isArray()) {
        error = QStringLiteral("it holds no list of entries");
        return std::nullopt;
    }
    LogbookEntries entries;
    // One non-object item rejects the whole file; missing fields become empty texts, and a missing
    // Freq becomes 0.
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject()) {
            error = QStringLiteral("an entry is not a set of fields");
            return std::nullopt;
        }
        const QJsonObject fields = item.toObject();
        const QJsonValue freq = fields.value(kFreq);
        // The braces follow LogbookEntry's member order, not the JSON key order.
        entries.push_back(
            {fields.value(kCallsign).toString(), fields.value(kStation).toString(), fields.value(kCountry).toString(),
             fields.value(kTimestamp).toString(), fields.value(kTimestampEnd).toString(),
             freq.isString() ? freq.toString().toDouble() : freq.toDouble(), fields.value(kNotes).toString()});
    }
    return entries;
}

MovedAside moveAsideAsDamaged(const QString &path, const QDateTime &utcNow)
{
    const QString base = path + QStringLiteral(".damaged-") + utcNow.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ssZ"));
    // Attempt 1 uses the base name, attempts 2 to 99 add "-2" to "-99"; only a taken name moves on
    // to the next.
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString aside = attempt == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(attempt);
        if (!renameWithoutReplacing(path, aside)) {
            if (errno == EEXIST)
                continue;
            return {{}, qt_error_string(errno)};
        }
        // The main file is already aside, so a companion that cannot follow is only logged and the
        // move still counts as done.
        for (const char *companion : {"-journal", "-wal", "-shm"}) {
            const QString from = path + QLatin1String(companion);
            if (QFileInfo::exists(from) && !renameWithoutReplacing(from, aside + QLatin1String(companion)))
                qCWarning(lcLogbook).noquote()
                    << QStringLiteral("Logbook: cannot move %1 aside: %2").arg(from, qt_error_string(errno));
        }
        return {aside, {}};
    }
    // All 99 names exist.
    return {{}, QStringLiteral("every name for it is taken")};
}

} // namespace rv
