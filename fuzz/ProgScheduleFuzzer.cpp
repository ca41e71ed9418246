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
    void rememberChosenBroadcast(const rv::DatabaseRecordsClass &) override { }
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
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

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
    const rv::ProgScheduleDueIndex &due = model.dueIndex(lead);
    for (int i = 0; i < kTicks; ++i) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(firstSecond + int64_t(i) * (kDay / kTicks), Qt::UTC);
        trigger.tick(model.entries(), due, now, settings);
    }
    rv::ProgScheduleFile::serialize(model.entries());
    return 0;
}
