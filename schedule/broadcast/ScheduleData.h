#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

// One broadcast of the schedule data: a line of six comma-separated fields,
// call sign, station, country, carrier frequency in kHz, start and end as HHMM
// UTC. Fields are taken as they stand: no trimming, no quoting; a CR before
// the line feed stays at the end of the last field.
struct ScheduleEntry {
    QString callsign;
    QString station;
    QString country;
    QString carrierText;
    QString startText;
    QString endText;

    double carrierKHz = 0.0; // leading number of carrierText
    int64_t start = 0;       // HHMM, leading number of startText, cut toward zero
    int64_t end = 0;         // HHMM; earlier than start: the broadcast runs past midnight

    // The entry of a line that holds exactly five commas, else nothing.
    static std::optional<ScheduleEntry> fromLine(QStringView line);
};

// The entries of a schedule text in file order; every line that is not an
// entry is skipped.
std::vector<ScheduleEntry> scheduleEntries(const QString &text);

// The schedule data file, read at the first request and kept: every later
// request, from whichever view, gets the same text, and a file that could not
// be read at the first request stays empty for the run.
class ScheduleSource {
public:
    explicit ScheduleSource(QString path);

    const QString &text();
    // Whether the first request found and read the file.
    bool found();

    const QString &path() const { return m_path; }

    // The schedule shipped with the program, sked.txt in its data folder
    // (base/ShippedData.h); one source for the whole run.
    static ScheduleSource &program();
    static QString shippedPath(const QString &executableFolder);

private:
    void load();

    QString m_path;
    bool m_loaded = false;
    bool m_found = false;
    QString m_text;
};

} // namespace rv
