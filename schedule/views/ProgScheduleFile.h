#pragma once

#include "schedule/broadcast/ProgrammableEntry.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace rv {

// The programmable schedule file: one entry a line, its six fields joined by
// TABs, written unchanged (no quoting), every line ended by a line feed.
namespace ProgScheduleFile {

// The most a file may hold: it is read whole into the window's list.
constexpr qint64 kMaximumBytes = qint64(1) << 20;
constexpr int kMaximumEntries = 10000;

QString defaultFileName(); // "fax-prog-schedule.txt"

QByteArray serialize(const std::vector<ProgrammableEntry> &entries);

struct Parsed {
    std::vector<ProgrammableEntry> entries;
    int skippedLines = 0; // lines that are not six TAB-separated fields with a frequency
    int unreadLines = 0;  // of those, the ones that hold more than blanks
};
// Lines that split into exactly six fields at their TABs, the second a
// positive frequency (base/Frequency.h), are entries; CRs before the line
// feed are dropped. Text that is not UTF-8 is read as Latin-1.
Parsed parse(const QByteArray &bytes);

struct ReadResult {
    bool opened = false;   // the file was read as a programmable schedule
    QString error;         // why it was not: the end of a sentence
    bool heldText = false; // the file held more than blanks and line ends
    Parsed parsed;

    // Whether a later Save may write to this file: it was read, and it gave
    // entries or held nothing that a Save could destroy. A file that gave
    // nothing usable (another kind of file, chosen by mistake) must not be
    // bound to the window, or its next Save would silently replace it.
    bool bindable() const { return opened && (!parsed.entries.empty() || !heldText); }
};
// Reads a file; one that is no regular file (a FIFO, a device) is refused
// unopened, and one that is not text (it holds NUL or other control bytes
// than TAB, line feed, vertical tab, form feed and carriage return), larger
// than kMaximumBytes or of more than kMaximumEntries entries is not read.
ReadResult read(const QString &path);

// Writes the entries to a temporary file beside `path` and renames it over the
// old file, so a failure at any point leaves the old file as it was. Returns
// the error, or nothing on success.
std::optional<QString> write(const QString &path, const std::vector<ProgrammableEntry> &entries);

} // namespace ProgScheduleFile

} // namespace rv
