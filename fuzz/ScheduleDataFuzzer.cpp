// The broadcast schedule data file, with the settings that shape its views:
// the broadcast list at any moment, its slant corrections and start alerts,
// and the graphical schedule.
#include "FuzzSupport.h"
#include "schedule/broadcast/BroadcastList.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/broadcast/SlantCorrections.h"
#include "schedule/broadcast/StartAlert.h"
#include "schedule/views/GraphicalSchedule.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

namespace {
constexpr int64_t kDay = 24 * 60 * 60;
constexpr size_t kAlertedRows = 40; // enough rows to reach every kind; keeps a run fast
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    FuzzedDataProvider input(data, size);
    double offsetKHz = input.ConsumeFloatingPoint<double>();
    if (!std::isfinite(offsetKHz))
        offsetKHz = -1.9; // what the setting's repair leaves
    const int64_t lead = input.ConsumeIntegralInRange<int64_t>(-kDay, kDay);
    const QDateTime now =
        QDateTime::fromSecsSinceEpoch(input.ConsumeIntegralInRange<int64_t>(0, int64_t(1) << 40), Qt::UTC);
    const QStringList skews = QString::fromUtf8(input.ConsumeRandomLengthString(512)).split(u'\n');
    const QString text = QString::fromUtf8(input.ConsumeRemainingBytesAsString());

    const std::vector<rv::ScheduleEntry> entries = rv::scheduleEntries(text);
    std::vector<rv::BroadcastRow> rows = rv::broadcastRows(entries, offsetKHz, now);
    if (rows.size() != entries.size())
        std::abort(); // every broadcast is one row
    rv::SlantCorrections::applyEntries(rows, skews);
    rv::StartAlert alert;
    for (size_t i = 0; i < rows.size() && i < kAlertedRows; ++i) {
        rv::SlantCorrections::slantFactorOf(rows[i].slant);
        rv::SlantCorrections::spread(rows, int(i), rows[i].slant);
        alert.tick(&rows[i], now, lead);
        alert.tick(&rows[i], now.addSecs(lead), lead);
    }
    rv::SlantCorrections::entriesFromRows(rows);

    rv::LoggedMinutes logged;
    for (const rv::ScheduleEntry &entry : entries)
        rv::GraphicalSchedule::setTimes(logged[rv::GraphicalSchedule::frequencyKey(entry.carrierKHz)], entry.start,
                                        entry.end);
    rv::GraphicalSchedule::build(entries, offsetKHz, logged, false);
    rv::GraphicalSchedule::build(entries, offsetKHz, logged, true);
    return 0;
}
