#include "schedule/views/ProgScheduleFile.h"

#include "base/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace rv::ProgScheduleFile {

namespace {
constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';

QString decoded(const QByteArray &bytes)
{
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
    QStringList lines = text.split(QLatin1Char(kLineFeed));
    if (lines.last().isEmpty())
        lines.removeLast(); // the rest after the last line end is no line
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(kTab));
        if (fields.size() != ProgrammableEntry::kFieldCount) {
            ++result.skippedLines;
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.opened = true;
    result.heldText = !bytes.trimmed().isEmpty();
    result.parsed = parse(bytes);
    return result;
}

std::optional<QString> write(const QString &path, const std::vector<ProgrammableEntry> &entries)
{
    const AtomicWriteResult result = AtomicFile::write(path, serialize(entries));
    if (!result)
        return result.error;
    return std::nullopt;
}

} // namespace rv::ProgScheduleFile
