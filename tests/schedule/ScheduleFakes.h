#pragma once

#include "base/ProcessRunner.h"
#include "reception/TuningTarget.h"

#include <QPointer>
#include <QStringList>

#include <vector>

// Records what tuning asks of the receive side, one line per call, in order.
class RecordingTuningTarget final : public rv::TuningTarget {
public:
    QStringList calls;
    bool controlChosen = true;

    void setFrequencyText(const QString &text) override { calls << "frequency " + text; }
    void rememberChosenBroadcast(const rv::LogbookRecord &b) override
    {
        calls << QStringLiteral("record %1/%2/%3/%4").arg(b.callsign, b.station, b.country).arg(b.frequencyKHz);
    }
    bool receiverControlChosen() const override { return controlChosen; }
    void tuneReceiver(double kHz) override { calls << QStringLiteral("tune %1").arg(kHz); }
    void setSlantAndResendFaxSettings(double factor) override { calls << QStringLiteral("slant %1").arg(factor); }
};

// A command that ends when the test says so.
class FakeCommand final : public rv::RunningCommand {
public:
    bool running = true;

    bool isRunning() const override { return running; }
    void stop() override { finish({rv::ProcessOutcome::Status::Stopped, 0, {}, QStringLiteral("stopped")}); }
    QString output() const override { return {}; }
    QStringList recentLines() const override { return {}; }

    void finish(const rv::ProcessOutcome &outcome)
    {
        running = false;
        emit finished(outcome);
    }
};

// Hands out fake commands and keeps what it was asked to start.
class FakeProcessRunner final : public rv::ProcessRunner {
public:
    struct Start {
        rv::CommandLine command;
        rv::RunOptions options;
        QPointer<FakeCommand> started; // null once its owner let it go
    };
    std::vector<Start> starts;

    std::unique_ptr<rv::RunningCommand> start(const rv::CommandLine &command, const rv::RunOptions &options) override
    {
        auto fake = std::make_unique<FakeCommand>();
        starts.push_back({command, options, fake.get()});
        return fake;
    }
};
