// The engine's recorded-audio handover and everything a program may call
// beside it: recordings announced and handed over in blocks of any size (too
// many, refused, while the queue is full), whole recordings, live audio in
// between, settings, commands and polls of any value, over the audio of a
// real fax transmission cut and spliced as the input says. The engine writes
// only into the raw buffer, the bitmap and the spectrum block it is given,
// each allocated to its exact size, and a recording always ends.
#include "Engine.h"
#include "FaxSynth.h"
#include "apt/AptSatelliteDecoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMostSamplesPerInput = 200000;
constexpr auto kLongestRecordingEnd = std::chrono::seconds(60);

// A short transmission at a rate: start signal, phasing, a few picture lines, stop signal.
const std::vector<int16_t> &transmissionAt(int rate)
{
    static std::map<int, std::vector<int16_t>> made;
    auto [at, isNew] = made.try_emplace(rate);
    if (isNew) {
        faxsynth::FaxParams params;
        params.sampleRate = rate;
        params.leadSeconds = 0.5;
        params.startSeconds = 3.0;
        params.phasingLines = 8;
        params.stopSeconds = 3.0;
        params.blackAfterStopSeconds = 0.5;
        params.tailSeconds = 0.2;
        params.snrDb = 20.0;
        at->second = faxsynth::synthesizeFax(faxsynth::testChart(1810, 12), params);
    }
    return at->second;
}

constexpr int kRates[] = {8000, 11025, 12000, 22050, 48000};
constexpr int64_t kColumns = 1810;
constexpr int64_t kRows = 4000;
constexpr size_t kRawBytes = 10000000;

// A block the program hands the engine, of exactly `size` bytes; made once
// for each size and kept, since making them is most of a short run's time.
std::vector<uint8_t> &buffer(size_t size)
{
    static std::map<size_t, std::vector<uint8_t>> made;
    auto [at, isNew] = made.try_emplace(size);
    if (isNew)
        at->second.resize(size);
    return at->second;
}

// The engine of the run, with its buffers, made once: a new bitmap is
// cleared whole, which would be most of every short input's time.
dvd::Engine &engineOfTheRun()
{
    static dvd::Engine *engine = [] {
        auto *made = new dvd::Engine;
        made->setSatelliteDecoder(std::make_unique<apt::AptSatelliteDecoder>());
        constexpr int64_t kPixelBytes = 4;
        made->createBackgroundThread(buffer(kRawBytes).data());
        made->setBitmap(buffer(size_t(kColumns * kPixelBytes * kRows)).data(), kColumns * kPixelBytes, kPixelBytes);
        return made;
    }();
    return *engine;
}

class Session {
public:
    // Each input starts from the program's own settings, with no recording.
    explicit Session(FuzzedDataProvider &input) : input_(input), engine_(engineOfTheRun())
    {
        engine_.stopFile();
        engine_.setSettings({});
        engine_.setLpm(120);
        engine_.setFilter(24, 0.03);
        engine_.clearScreen();
    }

    void run()
    {
        while (input_.remaining_bytes() > 0 && handedOver_ < kMostSamplesPerInput)
            step();
        awaitTheEnd();
    }

private:
    void step()
    {
        switch (input_.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            dvd::FaxSettingsTuple settings;
            settings.offset = input_.ConsumeIntegralInRange<int64_t>(-3000000, 3000000);
            settings.faxType = input_.ConsumeIntegralInRange<int64_t>(-1, 3);
            settings.invert = input_.ConsumeIntegral<int8_t>();
            settings.autoMode = input_.ConsumeIntegral<int8_t>();
            settings.freeRun = input_.ConsumeIntegral<int8_t>();
            settings.slant = input_.ConsumeFloatingPoint<double>();
            if (input_.ConsumeBool())
                settings.slant = input_.ConsumeFloatingPointInRange(0.4, 2.1);
            engine_.setSettings(settings);
            break;
        }
        case 1:
            engine_.setLpm(input_.ConsumeBool() ? 60 * input_.ConsumeIntegralInRange(0, 3)
                                                : input_.ConsumeIntegral<int64_t>());
            engine_.setFilter(input_.ConsumeIntegralInRange<int64_t>(0, 25), input_.ConsumeFloatingPoint<double>());
            break;
        case 2: {
            const int command = input_.ConsumeIntegralInRange(0, 2);
            command == 0 ? engine_.startFax() : command == 1 ? engine_.stopFax() : engine_.clearScreen();
            break;
        }
        case 3:
            startRecording();
            break;
        case 4:
        case 5:
            handOver(samples());
            break;
        case 6:
            poll();
            break;
        case 7:
            engine_.stopFile();
            owed_ = 0;
            break;
        case 8: {
            const std::vector<int16_t> live = samples();
            engine_.pushSamples(live.data(), live.size(), rate_, dvd::AudioSource::Live);
            handedOver_ += live.size();
            break;
        }
        case 9: {
            const std::vector<int16_t> whole = samples();
            if (engine_.decodeFile(int64_t(whole.size()), whole.data(), input_.ConsumeIntegral<int8_t>(), rate_) == 0)
                owed_ = 0;
            handedOver_ += whole.size();
            break;
        }
        }
    }

    void startRecording()
    {
        rate_ = input_.ConsumeBool() ? kRates[input_.ConsumeIntegralInRange(0, 4)]
                                     : input_.ConsumeIntegralInRange<int64_t>(1000, 400000);
        const int64_t total =
            input_.ConsumeBool() ? input_.ConsumeIntegral<int64_t>() : input_.ConsumeIntegralInRange<int64_t>(1, 60000);
        if (engine_.startFileBlocks(total, input_.ConsumeIntegral<int8_t>(), rate_) == 0)
            owed_ = total;
    }

    // A stretch of the transmission at one of its rates, or the input's own bytes.
    std::vector<int16_t> samples()
    {
        const size_t count = input_.ConsumeIntegralInRange<size_t>(0, 20000);
        if (input_.ConsumeBool()) {
            const std::vector<int16_t> &audio = transmissionAt(kRates[input_.ConsumeIntegralInRange(0, 4)]);
            const size_t from = input_.ConsumeIntegralInRange<size_t>(0, audio.size() - 1);
            return {audio.begin() + long(from), audio.begin() + long(std::min(audio.size(), from + count))};
        }
        const std::vector<uint8_t> bytes = input_.ConsumeBytes<uint8_t>(std::min<size_t>(2 * count, 4096));
        std::vector<int16_t> own(count);
        for (size_t i = 0; i + 1 < bytes.size() && !bytes.empty(); i += 2)
            own[i / 2] = int16_t(bytes[i] | bytes[i + 1] << 8);
        return own;
    }

    // Hands a block over as the program does: offered again while the queue
    // is full. The count may be refused, but never exceeds the block.
    void handOver(const std::vector<int16_t> &block)
    {
        const int64_t count = input_.ConsumeBool()
            ? int64_t(block.size())
            : input_.ConsumeIntegralInRange<int64_t>(std::numeric_limits<int64_t>::min(), int64_t(block.size()));
        const Clock::time_point giveUp = Clock::now() + kLongestRecordingEnd;
        int64_t result = 0;
        while ((result = engine_.decodeFileBlock(count, block.data())) == 1) {
            poll();
            if (Clock::now() > giveUp)
                std::abort(); // the queue never took the block
        }
        if (result == 0) {
            owed_ -= count;
            handedOver_ += size_t(count);
        }
    }

    void poll()
    {
        engine_.takeStartTime();
        engine_.takeFinishedTime();
        engine_.lineCount();
        char text[1024];
        engine_.message(text, sizeof text);
        engine_.takeInputPeak();
        engine_.fileProgress();
        // As the C interface hands it on: whole numbers of any value.
        dvd::SpectrumRequest request;
        request.points = input_.ConsumeIntegralInRange<int64_t>(-1, 2048);
        request.lowHz = double(input_.ConsumeIntegral<int64_t>());
        request.highHz = double(input_.ConsumeIntegral<int64_t>());
        request.floorDb = double(input_.ConsumeIntegral<int64_t>());
        request.ceilingDb = double(input_.ConsumeIntegral<int64_t>());
        std::vector<double> spectrum(size_t(std::max<int64_t>(request.points, 1)));
        engine_.spectrum(request, spectrum.data());
    }

    // A recording handed over whole is decoded to its end, as the program
    // sees it: polling the start and finished times, which a recording
    // waits on after each finished fax. One still owed samples is stopped.
    void awaitTheEnd()
    {
        if (owed_ > 0)
            engine_.stopFile();
        const Clock::time_point giveUp = Clock::now() + kLongestRecordingEnd;
        while (engine_.fileProgress() > 0) {
            engine_.takeStartTime();
            engine_.takeFinishedTime();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (Clock::now() > giveUp)
                std::abort(); // a recording that never ends
        }
    }

    FuzzedDataProvider &input_;
    dvd::Engine &engine_;
    int64_t rate_ = 11025;
    size_t handedOver_ = 0;
    int64_t owed_ = 0; // samples the recording under way still waits for
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Session(input).run();
    return 0;
}
