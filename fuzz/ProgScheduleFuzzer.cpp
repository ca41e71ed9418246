// The programmable schedule file: read, written back as a Save writes it
// (which reads back the same), listed, sorted by every column and ticked
// through the UTC day, firing through a tuning target that only records.
#include "FuzzSupport.h"
#include "schedule/views/ProgScheduleFile.h"
#include "schedule/views/ProgScheduleModel.h"
#include "schedule/views/ProgScheduleTrigger.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

class QuietTarget : public rv::TuningTarget {
public:
    void setFrequencyText(const QString &) override { }
    void rememberChosenBroadcast(const rv::LogbookRecord &) override { }
    bool receiverControlChosen() const override { return true; }
    void tuneReceiver(double) override { }
    void setSlantAndResendFaxSettings(double) override { }
};

// Starts nothing: the tuning command is empty in every run anyway.
class NoProcesses : public rv::ProcessRunner {
public:
    std::unique_ptr<rv::RunningCommand> start(const rv::CommandLine &, const rv::RunOptions &) override
    {
        std::abort();
    }
};

constexpr int64_t kDay = 24 * 60 * 60;
constexpr int kTicks = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    FuzzedDataProvider input(data, size);
    const int64_t lead = input.ConsumeIntegralInRange<int64_t>(-kDay, kDay);
    const int64_t firstSecond = input.ConsumeIntegralInRange<int64_t>(0, int64_t(1) << 36);
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRandomLengthString(32768));

    const rv::ProgScheduleFile::ReadResult read =
        rv::ProgScheduleFile::read(fuzz::scratchFile(QStringLiteral("schedule.txt"), bytes));
    // What a Save writes reads back as the same entries.
    const rv::ProgScheduleFile::Parsed again =
        rv::ProgScheduleFile::parse(rv::ProgScheduleFile::serialize(read.parsed.entries));
    if (again.entries != read.parsed.entries || again.skippedLines != 0)
        std::abort();
    rv::ProgScheduleModel model;
    model.appendEntries(read.parsed.entries);
    for (int column = 0; column < model.columnCount(); ++column) {
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
    }

    QuietTarget target;
    NoProcesses runner;
    rv::TuningSequence tuning(target, runner);
    rv::ProgScheduleTrigger trigger(tuning);
    rv::TuningSettings settings;
    settings.autoSetFrequency = true;
    // Ticks a second apart now and then, mostly minutes to hours apart, so
    // that entries fall due; within a UTC day the times fired only rise.
    const rv::ProgScheduleDueIndex &due = model.dueIndex(lead);
    int64_t second = firstSecond;
    QDate day;
    int64_t lastTime = -1;
    for (int i = 0; i < kTicks; ++i) {
        second += input.ConsumeBool() ? 1 : input.ConsumeIntegralInRange<int64_t>(0, 4 * 3600);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(second, Qt::UTC);
        if (now.date() != day)
            lastTime = -1;
        day = now.date();
        const std::optional<int> fired = trigger.tick(model.entries(), due, now, settings);
        if (!fired)
            continue;
        const int64_t time = rv::ProgScheduleDueIndex::timeOf(model.entries()[size_t(*fired)]);
        if (time <= lastTime)
            std::abort(); // an entry of the same or an earlier time fired again the same day
        lastTime = time;
    }
    rv::ProgScheduleFile::serialize(model.entries());
    return 0;
}
