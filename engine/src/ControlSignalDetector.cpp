#include "ControlSignalDetector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "EngineConstants.h"

namespace dvd {

namespace {

constexpr double kKeyedBlockSeconds = 0.1;
constexpr double kToneBlockSeconds = 0.05;

// Keyed form: bins of the luminance. The first three are the signals, the
// rest are references that lie clear of the signals and their harmonics.
enum KeyedBin { kStart576, kStart288, kStop, kFirstReference };
const std::vector<double> kKeyedBins = {
    kStartToneIoc576Hz, kStartToneIoc288Hz, kStopToneHz, 240.0, 375.0, 560.0, 780.0};
constexpr double kKeyedMinScore = 6.0;   // signal bin over the mean reference bin
constexpr double kKeyedMinPower = 0.004; // a square wave of full swing gives about 0.1

// Plain tones: three bins per tone (20 Hz apart) to allow for mistuning.
constexpr double kToneSpreadHz = 20.0;
const std::vector<double> kToneHz = {kStartToneIoc576Hz, kStartToneIoc288Hz, kStopToneHz};
constexpr double kToneMinShare = 0.1; // bin power over all baseband power

std::vector<double> toneBins()
{
    std::vector<double> bins;
    for (double tone : kToneHz)
        for (double spread : {-kToneSpreadHz, 0.0, kToneSpreadHz})
            bins.push_back(tone - kCentreHz + spread);
    return bins;
}

ToneRunSettings runSettings(double blockSeconds)
{
    ToneRunSettings settings;
    settings.blockSeconds = blockSeconds;
    return settings;
}

} // namespace

ControlSignalDetector::ControlSignalDetector(double rate)
    : keyedMeter_(rate, kKeyedBins, static_cast<size_t>(std::lround(rate * kKeyedBlockSeconds))),
      toneMeter_(rate, toneBins(), static_cast<size_t>(std::lround(rate * kToneBlockSeconds))),
      keyedStart_(runSettings(kKeyedBlockSeconds)), keyedStop_(runSettings(kKeyedBlockSeconds)),
      toneStart_(runSettings(kToneBlockSeconds)), toneStop_(runSettings(kToneBlockSeconds))
{
}

void ControlSignalDetector::reset()
{
    keyedStart_.reset();
    keyedStop_.reset();
    toneStart_.reset();
    toneStop_.reset();
}

void ControlSignalDetector::process(const float *luminance, const std::complex<float> *baseband, size_t count,
                                    int64_t firstSample, std::vector<ControlEvent> &events)
{
    for (size_t i = 0; i < count; ++i) {
        int64_t sample = firstSample + static_cast<int64_t>(i);
        if (keyedMeter_.push(luminance[i]))
            keyedBlockDone(sample + 1, events);
        if (toneMeter_.push(baseband[i]))
            toneBlockDone(sample + 1, events);
    }
}

void ControlSignalDetector::keyedBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events)
{
    const BinPowers &bins = keyedMeter_.last();
    double reference = std::accumulate(bins.power.begin() + kFirstReference, bins.power.end(), 0.0) /
        static_cast<double>(bins.power.size() - kFirstReference);
    auto present = [&](int bin) {
        return bins.power[bin] >= kKeyedMinPower && bins.power[bin] >= kKeyedMinScore * reference;
    };
    int64_t blockStart = blockEnd - static_cast<int64_t>(keyedMeter_.blockLength());
    follow(keyedStart_, ControlEvent::Kind::StartEnded, present(kStart576) || present(kStart288), blockStart, blockEnd,
           bins.mean, true, events);
    follow(keyedStop_, ControlEvent::Kind::StopBegan, present(kStop), blockStart, blockEnd, 0.0, false, events);
}

void ControlSignalDetector::toneBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events)
{
    const BinPowers &bins = toneMeter_.last();
    auto present = [&](size_t tone) {
        double strongest = *std::max_element(bins.power.begin() + 3 * tone, bins.power.begin() + 3 * tone + 3);
        return bins.meanPower > 0.0 && strongest >= kToneMinShare * bins.meanPower;
    };
    int64_t blockStart = blockEnd - static_cast<int64_t>(toneMeter_.blockLength());
    follow(toneStart_, ControlEvent::Kind::StartEnded, present(0) || present(1), blockStart, blockEnd, 0.0, false,
           events);
    follow(toneStop_, ControlEvent::Kind::StopBegan, present(2), blockStart, blockEnd, 0.0, false, events);
}

void ControlSignalDetector::follow(ToneRunTracker &tracker, ControlEvent::Kind kind, bool present, int64_t blockStart,
                                   int64_t blockEnd, double value, bool measureBias, std::vector<ControlEvent> &events)
{
    ToneRunTracker::Change change = tracker.push(present, blockStart, blockEnd, value);
    if (kind == ControlEvent::Kind::StartEnded && change == ToneRunTracker::Change::Ended) {
        double bias = measureBias ? tracker.runMeanValue() - 0.5 : 0.0;
        events.push_back({kind, tracker.runEnd(), bias});
    } else if (kind == ControlEvent::Kind::StopBegan && change == ToneRunTracker::Change::Confirmed) {
        events.push_back({kind, tracker.runStart(), 0.0});
    }
}

} // namespace dvd
