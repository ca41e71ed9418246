/*
 * Reads and writes the programmable schedule as text, one entry a line with its fields separated
 * by TABs. read refuses non-regular files through refusalToRead and reads one byte past the size
 * limit so that an oversized file is caught without reading it whole. It then rejects control
 * bytes and hands the bytes to parse, which decodes, splits and counts skipped lines. An entry
 * list over the limit is discarded. serialize produces the bytes that write passes to AtomicFile.
 */
#include "schedule/views/ProgScheduleFile.h"

#include "base/AtomicFile.h"
#include "base/Frequency.h"
#include "base/RegularFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace rv::ProgScheduleFile {

namespace {
constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';

bool isText(const QByteArray &bytes)
{
    // Bytes 0x80 and above pass, so both UTF-8 and Latin-1 text count as text, and empty bytes
    // count as text too.
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && (byte < '\t' || byte > '\r');
    });
}

bool isFrequency(const QString &field)
{
    return positiveFrequencyText(field).has_value();
}

QString decoded(const QByteArray &bytes)
{
    // A fresh decoder per call makes hasError reflect only these bytes; one invalid UTF-8 sequence
    // turns the whole text to Latin-1, which maps every byte to one character and cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}
} // namespace

QString defaultFileName()
{
    return QStringLiteral("fax-prog-schedule.txt");
}

QByteArray serialize(const std::vector<ProgrammableEntry> &entries)
{
    QByteArray bytes;
    for (const ProgrammableEntry &entry : entries) {
        for (int i = 0; i < ProgrammableEntry::kFieldCount; ++i) {
            // A TAB goes before every field but the first, so six fields give five TABs.
            if (i > 0)
                bytes += kTab;
            bytes += entry.field(i).toUtf8();
        }
        bytes += kLineFeed;
    }
    return bytes;
}

Parsed parse(const QByteArray &bytes)
{
    Parsed result;
    const QString text = decoded(bytes);
    // "a\nb\n" splits into "a", "b" and "", and dropping the trailing empty string leaves two
    // lines; empty input gives one empty string, which is dropped, so it has no lines.
    QStringList lines = text.split(QLatin1Char(kLineFeed));
    if (lines.last().isEmpty())
        lines.removeLast(); // the rest after the last line end is no line
    for (QString &line : lines) {
        // Carriage returns before the line feed end the line, however many an
        // editor left: a field never ends in one, since a Save could not keep it.
        while (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(kTab));
        // A line of five or seven fields, or one whose Freq is no positive frequency, is skipped.
        // Only those with more than blanks count as unread, so blank lines vanish on the next Save
        // without a warning.
        if (fields.size() != ProgrammableEntry::kFieldCount || !isFrequency(fields[ProgrammableEntry::kFreqField])) {
            ++result.skippedLines;
            result.unreadLines += line.trimmed().isEmpty() ? 0 : 1;
            continue;
        }
        ProgrammableEntry entry;
        for (int i = 0; i < ProgrammableEntry::kFieldCount; ++i)
            entry.setField(i, fields[i]);
        result.entries.push_back(std::move(entry));
    }
    return result;
}

ReadResult read(const QString &path)
{
    ReadResult result;
    if (const std::optional<QString> refusal = refusalToRead(path)) {
        result.error = *refusal;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Asking for one byte more than the limit tells a file of exactly 1 MB (accepted) from a
    // larger one (refused) without reading the rest.
    const QByteArray bytes = file.read(kMaximumBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (bytes.size() > kMaximumBytes) {
        result.error = QStringLiteral("it is larger than 1 MB, the most a programmable schedule file may hold.");
        return result;
    }
    if (!isText(bytes)) {
        result.error = QStringLiteral("it is not a text file.");
        return result;
    }
    result.parsed = parse(bytes);
    // The limit applies after parsing, so skipped lines do not count; the parse is cleared so the
    // caller gets no entries with the error.
    if (result.parsed.entries.size() > size_t(kMaximumEntries)) {
        result.error = QStringLiteral("it holds %1 entries, and a programmable schedule holds at most %2.")
                           .arg(qulonglong(result.parsed.entries.size()))
                           .arg(kMaximumEntries);
        result.parsed = {};
        return result;
    }
    result.opened = true;
    // Judged on the raw bytes: a file of only spaces and line ends counts as empty, which lets
    // bindable accept it.
    result.heldText = !bytes.trimmed().isEmpty();
    return result;
}

std::optional<QString> write(const QString &path, const std::vector<ProgrammableEntry> &entries)
{
    const AtomicWriteResult result = AtomicFile::write(path, serialize(entries));
    // A false AtomicWriteResult carries its reason in error, which is passed on as is.
    if (!result)
        return result.error;
    return std::nullopt;
}

} // namespace rv::ProgScheduleFile
