/*
 * Turns schedule text into entries and reads the shipped schedule file at most once per source.
 * scheduleEntries splits the text on line feeds and hands each line to ScheduleEntry::fromLine,
 * which keeps only lines of exactly six comma-separated fields. ScheduleSource's text and found
 * both call load first, so whichever is asked first triggers the one read, and both then report
 * its result.
 */
#include "schedule/broadcast/ScheduleData.h"

#include "base/ShippedData.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace rv {

namespace {
constexpr int kFieldCount = 6;
}

std::optional<ScheduleEntry> ScheduleEntry::fromLine(QStringView line)
{
    const QList<QStringView> fields = line.split(u',');
    // A line of five fields, a seventh field or an empty line (one field) all give no entry.
    if (fields.size() != kFieldCount)
        return std::nullopt;
    ScheduleEntry entry;
    entry.callsign = fields[0].toString();
    entry.station = fields[1].toString();
    entry.country = fields[2].toString();
    entry.carrierText = fields[3].toString();
    entry.startText = fields[4].toString();
    entry.endText = fields[5].toString();
    // Only the leading number counts: "13882.5 kHz" gives 13882.5, and a text with no leading
    // number gives 0.
    entry.carrierKHz = numericValue(entry.carrierText);
    entry.start = integerValue(entry.startText);
    entry.end = integerValue(entry.endText);
    return entry;
}

std::vector<ScheduleEntry> scheduleEntries(const QString &text)
{
    std::vector<ScheduleEntry> entries;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (auto entry = ScheduleEntry::fromLine(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

ScheduleSource::ScheduleSource(QString path) : m_path(std::move(path)) { }

const QString &ScheduleSource::text()
{
    load();
    return m_text;
}

bool ScheduleSource::found()
{
    load();
    return m_found;
}

void ScheduleSource::load()
{
    if (m_loaded)
        return;
    // Set before the open, so a file that fails to open is not retried; found stays false and the
    // text stays empty.
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_text = QString::fromUtf8(file.readAll());
    // A read error after a successful open discards whatever was read.
    m_found = file.error() == QFileDevice::NoError;
    if (!m_found)
        m_text.clear();
}

ScheduleSource &ScheduleSource::program()
{
    // Built at the first call, so the application object must exist by then for applicationDirPath
    // to give the folder.
    static ScheduleSource source(shippedPath(QCoreApplication::applicationDirPath()));
    return source;
}

QString ScheduleSource::shippedPath(const QString &executableFolder)
{
    return shippedDataFile(executableFolder, QStringLiteral("sked.txt"));
}

} // namespace rv
