#include "ControlSignalDetector.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "EngineConstants.h"

namespace dvd {

namespace {

constexpr double kKeyedBlockSeconds = 0.1;
constexpr double kToneBlockSeconds = 0.05;

// Keyed form: bins of the black/white contrast. The first three are the
// signals, the rest are references that lie clear of the signals and their
// harmonics.
enum KeyedBin { kStart576, kStart288, kStop, kFirstReference };
const std::vector<double> kKeyedBins = {
    kStartToneIoc576Hz, kStartToneIoc288Hz, kStopToneHz, 240.0, 375.0, 560.0, 780.0};
constexpr double kKeyedMinScore = 6.0;   // signal bin over the mean reference bin
constexpr double kKeyedMinPower = 0.002; // a clean keyed signal gives about 0.3

// The contrast's tone filters: one pole each, as wide as the fastest keying
// needs; its level follows over about 20 ms.
constexpr double kContrastToneHz = 550.0;
constexpr double kContrastLevelSeconds = 0.02;

// Plain tones: three bins per tone (20 Hz apart) to allow for mistuning.
constexpr double kToneSpreadHz = 20.0;
constexpr double kToneMistuningHz = 1.5 * kToneSpreadHz;
const std::vector<double> kToneHz = {kStartToneIoc576Hz, kStartToneIoc288Hz, kStopToneHz};
// A tone's bin holds at least this share of all baseband power: a fade may
// take a tone down to a twentieth of it for a second, and noise alone puts
// about a two-hundredth in a bin over a block.
constexpr double kToneMinShare = 0.05;

// A start or stop signal over a fading path can vanish in a trough for longer
// than the gap that ends it: heard again this soon after, it goes on, so
// that a start ends and a stop begins where the signal does (the phasing
// lines after a start never key at its rate).
constexpr double kResumeSeconds = 1.0;

// Signal kept to place a confirmed stop exactly: the confirmation window, a
// break the stop went on through and a margin either side.
constexpr double kHistorySeconds = 4.5 + kResumeSeconds;

// How far either side of a block-wise edge the exact one is searched.
constexpr double kKeyedSearchSeconds = 1.5 * kKeyedBlockSeconds;
// The keyed signals are heard over this many blocks added in phase too: a
// start or stop signal keys without a break for seconds and keeps its power,
// noise and picture detail (which keys only part of each line) lose theirs.
// A start is heard only so (its end lies within the last window heard,
// searched from the window's middle); a stop either way, block by block
// placing its beginning.
constexpr size_t kStartWindowBlocks = 3;
constexpr double kStartSearchSeconds = (kStartWindowBlocks / 2.0 + 0.5) * kKeyedBlockSeconds;
// A block heard over the window holds at least this share of the window's power.
constexpr double kInBlockShare = 0.3;
// A keyed stop keys at its rate to a small fraction of a hertz, held by its
// sender's clock. Picture detail that repeats every 8 columns (every 4
// picture elements at IOC 288) keys at 452.5 Hz, in the stop's bin block by
// block, but turns against it by a quarter turn from one block to the next:
// a stop whose keying strays further than this over its confirmation is
// picture.
constexpr double kStopRateToleranceHz = 1.25;
constexpr double kToneSearchSeconds = 1.5 * kToneBlockSeconds;

// A start's end is sharp where, over this long either side of it, the keying
// (or tone) is at least kSharpBefore of its strength over the half second
// before, and at most kSharpAfter of it after, in the signal that places it
// (the contrast, for a keyed start); a keyed start must also give way to the
// first phasing pulse there. A fade or two paths that cancel the keying in
// one signal leave such a step elsewhere in the other, or none; the
// luminance, which follows the stronger path, showed the end of a keying the
// contrast placed well only now and then.
constexpr double kSharpWindowSeconds = 0.02;
constexpr double kSharpBefore = 0.6;
constexpr double kSharpAfter = 0.3;
// The fax band's power near black and near white is taken over this long:
// 5 ms sums hold nothing of a plain start tone, 1200 Hz below black and
// 2000 Hz below white. Where the phasing lines come in plainly, they place
// the tone's end; where they come in, plainly or not, further than
// kOnsetAgreesSeconds from where the tone's end was placed, that end is off.
constexpr double kOnsetWindowSeconds = 0.005;
constexpr double kOnsetAgreesSeconds = 0.01;
// A keyed start gives way to the first phasing pulse: just after its end
// the phasing lines' own level (the one they hold most of over
// kLineLevelSeconds from kLineLevelFromSeconds on, clear of a pulse at the
// line start) dips to at most kLineDips of what the keying held of it just
// before, and the pulse's keeps at least kPulseKept of it (a fade takes
// both levels down; two paths may take one level's power down and not the
// other's, so the power of the two together tells no fade). Where the end
// lies in the keying or past the pulse, the lines' level does not dip.
// Where the pulse's level grows plainly, kPulseGrows times at least (the
// keying held it half the time), the later path's keying over two paths may
// go on a little after the earlier one's end: the keying may keep up to
// kSharpAfterPlainPulse of its strength after it. Where it does not, the
// lines' level is gone plainly, to kLineGone of it at most (a fade coming
// on takes it only part of the way). (Through the standard conditions at 10
// and 20 dB, seeds 760-819, of 960 keyed starts 768 ends are sharp and
// within 15 samples of the end without fading, none sharp further off than
// 21 samples; asking that the power of both levels be kept and the pulse's
// grow twice, 656 were.)
constexpr double kLineLevelFromSeconds = 0.03;
constexpr double kLineLevelSeconds = 0.1;
constexpr double kLineDips = 0.25;
constexpr double kLineGone = 0.1;
constexpr double kPulseKept = 1.0;
constexpr double kPulseGrows = 2.0;
constexpr double kSharpAfterPlainPulse = 0.6;
// Over two paths the keying in the contrast is the sum of theirs, and as
// they fade its phase turns: measured over the half second before its end,
// the keying may seem to end hundreds of samples early (or at the edge of
// the search) though it goes on plainly to its end. Where the end so found
// is not sharp, the keying's power (over kKeyingPowerSeconds, a few cycles
// at 300 Hz) shows where it falls; measured on its last kLastCyclesSeconds
// before that, its end is searched within kLastCyclesSearchSeconds of it,
// and taken where it is sharp.
constexpr double kKeyingPowerSeconds = 0.011;
constexpr double kPulseRunShare = 0.5;
constexpr double kLeastLineKept = 1e-3;
constexpr double kLastCyclesSeconds = 0.05;
constexpr double kLastCyclesSearchSeconds = 0.01;
// The pulse comes in no later than this after the tone plainly ended
// (a fade took its beginning where it does).
constexpr double kOnsetGapSeconds = 0.005;

// A stop begins sharply where, over kStopOnsetSeconds either side of where
// it is placed, it shows at most kStopBefore of its strength over the half
// second after, and at least kStopAfter; and its power, over a few cycles,
// steps up plainly there. Over two paths fading apart, of 877 stops after a
// picture read in place that were so seen, 826 were placed within 10 samples
// (at 3675 Hz) of where they began, 38 within 30, 13 further (a fade on the
// stop's first moments); of 495 not so seen, 161 within 10 and 305 further.
constexpr double kStopOnsetSeconds = 0.011;
constexpr double kStopBefore = 0.25;
constexpr double kStopAfter = 0.6;
// A keyed stop far stronger just after where it is placed than over the
// half second after comes out of a fade: the contrast's level, slow to
// rise with the signal, shows its keying too strong there, and its first
// moments may lie in the fade. It begins sharply only where it shows at
// most kKeyedStopAfterMost there. (Through the standard conditions at 10
// and 20 dB, of the keyed stops after a picture otherwise so seen, 51
// showed more, 8 of them placed over 20 samples late; 62 of the 1760 that
// showed less.)
constexpr double kKeyedStopAfterMost = 2.5;
// A keyed stop is placed where its keying, measured over the half second
// after the searched stretch, comes in. Where a fade brings it up over its
// first tenths of a second, it is weaker near its beginning than half that
// strength, and the edge found slides towards the end of the stretch. A
// block heard holding the stop holds it for more than a fifth of its
// length: where the edge lies further than kLatestBeginSeconds past where
// the first such block began, the stop begins where its power rises (in
// decibels, which a fade coming in passes early), if that lies before.
// (Through the standard conditions at 10 and 20 dB, seeds 700-859, of 1280
// stops 45 were placed over 0.1 s late and 1 over 0.1 s early, 1031 within
// 10 ms of where they began; so placed, 20, 3 and 1120.)
constexpr double kLatestBeginSeconds = 0.08;

bool beginsSharply(const std::optional<ToneEdges::Strengths> &strengths, const std::optional<ToneEdges::Step> &rise)
{
    return strengths && strengths->before <= kStopBefore && strengths->after >= kStopAfter && rise && rise->plain;
}

bool endsSharply(const std::optional<ToneEdges::Strengths> &strengths)
{
    return strengths && strengths->before >= kSharpBefore && strengths->after <= kSharpAfter;
}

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
    settings.resumeSeconds = kResumeSeconds;
    return settings;
}

// A stop lasts five seconds and keeps to its rate to the end: where a fade
// takes out more than a second of its middle, no window holds it in enough
// blocks, but its parts together do. (A stop missed lets the picture run on
// into the black after it; starts are heard as they were.)
ToneRunSettings stopRunSettings(double blockSeconds)
{
    ToneRunSettings settings = runSettings(blockSeconds);
    settings.joinBrokenRuns = true;
    return settings;
}

} // namespace

KeyingContrast::KeyingContrast(double rate)
    : step_(std::polar(1.0f, static_cast<float>(-2.0 * M_PI * (kWhiteHz - kCentreHz) / rate))),
      toneSmoothing_(static_cast<float>(1.0 - std::exp(-2.0 * M_PI * kContrastToneHz / rate))),
      levelSmoothing_(static_cast<float>(1.0 - std::exp(-1.0 / (kContrastLevelSeconds * rate))))
{
}

int64_t KeyingContrast::delay() const
{
    // The tone filters' group delay, (1 - a) / a samples for y += a (x - y).
    return std::lround((1.0f - toneSmoothing_) / toneSmoothing_);
}

void KeyingContrast::process(const std::complex<float> *in, size_t count, float *out)
{
    for (size_t i = 0; i < count; ++i) {
        if (++sinceRenormalised_ == 1024) {
            phasor_ /= std::abs(phasor_);
            sinceRenormalised_ = 0;
        }
        phasor_ *= step_;
        // The input turned down and up by the same phasor share its products.
        const float a = in[i].real(), b = in[i].imag(), c = phasor_.real(), d = phasor_.imag();
        const float ac = a * c, bd = b * d, ad = a * d, bc = b * c;
        white_ += toneSmoothing_ * (std::complex<float>(ac - bd, ad + bc) - white_);
        black_ += toneSmoothing_ * (std::complex<float>(ac + bd, bc - ad) - black_);
        float white = std::norm(white_), black = std::norm(black_);
        level_ += levelSmoothing_ * (white + black - level_);
        out[i] = level_ > 0.0f ? (white - black) / level_ : 0.0f;
    }
}

ControlSignalDetector::ControlSignalDetector(double rate)
    : rate_(rate), contrastMeter_(rate),
      keyedMeter_(rate, kKeyedBins, static_cast<size_t>(std::lround(rate * kKeyedBlockSeconds))),
      keyedWindow_(rate, kKeyedBins, keyedMeter_.blockLength(), kStartWindowBlocks),
      stopTurn_(std::polar(1.0, -2.0 * M_PI * kStopToneHz * static_cast<double>(keyedMeter_.blockLength()) / rate)),
      luminanceMeter_(rate, kKeyedBins, keyedMeter_.blockLength()),
      luminanceWindow_(rate, kKeyedBins, keyedMeter_.blockLength(), kStartWindowBlocks),
      toneMeter_(rate, toneBins(), static_cast<size_t>(std::lround(rate * kToneBlockSeconds))),
      keyedStart_(runSettings(kKeyedBlockSeconds)), keyedStop_(stopRunSettings(kKeyedBlockSeconds)),
      toneStart_(runSettings(kToneBlockSeconds)), toneStop_(stopRunSettings(kToneBlockSeconds)),
      keyedEdges_(rate, kHistorySeconds), luminanceEdges_(rate, kHistorySeconds), toneEdges_(rate, kHistorySeconds)
{
}

void ControlSignalDetector::reset()
{
    keyedStart_.reset();
    keyedStop_.reset();
    toneStart_.reset();
    toneStop_.reset();
}

void ControlSignalDetector::process(const std::complex<float> *baseband, const float *luminance, size_t count,
                                    int64_t firstSample, std::vector<ControlEvent> &events)
{
    // A stretch at a time, up to the next block end of either meter, so that
    // the edges' history never runs ahead of a block being judged.
    for (size_t i = 0; i < count;) {
        size_t n = std::min({count - i, keyedMeter_.remaining(), toneMeter_.remaining()});
        contrast_.resize(n);
        contrastMeter_.process(baseband + i, n, contrast_.data());
        int64_t first = firstSample + static_cast<int64_t>(i);
        keyedEdges_.push(contrast_.data(), n, first);
        toneEdges_.push(baseband + i, n, first);
        std::complex<float> steps = 0.0f;
        for (size_t k = 0; k < n; ++k) {
            steps += baseband[i + k] * std::conj(previous_);
            previous_ = baseband[i + k];
        }
        phaseSteps_ += std::complex<double>(steps);
        keyedMeter_.push(contrast_.data(), n);
        keying_.resize(n);
        for (size_t k = 0; k < n; ++k)
            keying_[k] = 2.0f * luminance[i + k] - 1.0f;
        luminanceEdges_.push(keying_.data(), n, first);
        luminanceMeter_.push(keying_.data(), n);
        toneMeter_.push(baseband + i, n);
        i += n;
        int64_t end = firstSample + static_cast<int64_t>(i);
        streamEnd_ = end;
        if (keyedMeter_.blockDone()) {
            keyedBlockDone(end, events);
            phaseSteps_ = 0.0;
        }
        if (toneMeter_.blockDone())
            toneBlockDone(end, events);
    }
}

int64_t ControlSignalDetector::undecidedFrom() const
{
    auto from = [&](const ToneRunTracker &stop, const BinPowerMeter &meter, double searchSeconds) {
        int64_t blockUnderWay = streamEnd_ - static_cast<int64_t>(meter.blockLength() - meter.remaining());
        int64_t coarse = stop.undecided() ? std::min(stop.runStart(), blockUnderWay) : blockUnderWay;
        return coarse - static_cast<int64_t>(std::ceil(searchSeconds * rate_));
    };
    return std::min(from(keyedStop_, keyedMeter_, kKeyedSearchSeconds) - contrastMeter_.delay(),
                    from(toneStop_, toneMeter_, kToneSearchSeconds));
}

void ControlSignalDetector::keyedBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events)
{
    const BinPowers &bins = keyedMeter_.last();
    keyedWindow_.push(bins);
    luminanceWindow_.push(luminanceMeter_.last());
    auto presentIn = [](const std::vector<double> &power, int bin) {
        double reference = std::accumulate(power.begin() + kFirstReference, power.end(), 0.0) /
            static_cast<double>(power.size() - kFirstReference);
        return power[bin] >= kKeyedMinPower && power[bin] >= kKeyedMinScore * reference;
    };
    auto present = [&](int bin) { return presentIn(bins.power, bin); };
    const int64_t block = static_cast<int64_t>(keyedMeter_.blockLength());
    int64_t blockStart = blockEnd - block;
    // Heard over the window, and in this block too (picture detail that keys
    // part of each line fills a window now and then, not every block of it).
    auto heardIn = [&](const CoherentWindow &window, const BinPowers &blockBins, int bin) {
        return presentIn(window.powers(), bin) && blockBins.power[bin] >= kInBlockShare * window.powers()[bin];
    };
    auto heard = [&](int bin) { return heardIn(keyedWindow_, bins, bin); };
    // A start in the contrast or in the luminance, stronger there than any
    // stop: a stop keyed at 450 Hz whose edges fall half a sample apart from
    // one cycle to the next (24.5 samples a cycle at 11025 Hz) also keys
    // weakly at 675 Hz, the start rate at IOC 288.
    auto startHeardIn = [&](const CoherentWindow &window, const BinPowers &blockBins, int bin) {
        return heardIn(window, blockBins, bin) && window.powers()[bin] > window.powers()[kStop];
    };
    auto startHeard = [&](int bin) {
        return startHeardIn(keyedWindow_, bins, bin) || startHeardIn(luminanceWindow_, luminanceMeter_.last(), bin);
    };
    bool start576 = startHeard(kStart576), start288 = startHeard(kStart288);
    if (start576 || start288)
        keyedStartHz_ = start576 ? kStartToneIoc576Hz : kStartToneIoc288Hz;
    constexpr double kSearch = kKeyedSearchSeconds;
    using Change = ToneRunTracker::Change;
    // Keyed black and white alternate evenly: the mean phase step is the mistuning.
    double mistuning = std::arg(phaseSteps_) * rate_ / (2.0 * M_PI) / kShiftHz;
    // The mistuning counts only from blocks that hold the keying themselves
    // (the window goes on hearing it a little after it ends).
    const bool keyedHere = present(kStart576) || present(kStart288);
    if (keyedStart_.push(start576 || start288, blockStart, blockEnd,
                         keyedHere ? std::optional<double>(mistuning) : std::nullopt) == Change::Ended) {
        const int64_t middle = keyedStart_.runEnd() - static_cast<int64_t>(kStartWindowBlocks / 2) * block - block / 2;
        int64_t end = keyedEdges_.end(middle, keyedStartHz_, 0.0, kStartSearchSeconds) - contrastMeter_.delay();
        bool sharp = keyedEndIsSharp(end);
        if (const std::optional<int64_t> placed = sharp ? std::nullopt : keyedEndWhereItsPowerFalls(middle)) {
            end = *placed;
            sharp = true;
        }
        if (const std::optional<int64_t> placed = sharp ? std::nullopt : keyedEndWherePulseComesIn(middle)) {
            end = *placed;
            sharp = true;
        }
        events.push_back(
            {ControlEvent::Kind::StartEnded, end, keyedStart_.runMeanValue(), keyedStart_.runWentOn(), sharp});
    }
    // A stop in the contrast or in the luminance, as a start is: over two
    // paths about half its keying period apart (1 ms at 450 Hz) the contrast
    // loses it wherever they are about as strong. In the luminance it must
    // be stronger than either start: over two paths a start's keying there
    // holds some of the stop's rate too.
    const std::vector<double> &luminance = luminanceWindow_.powers();
    const bool stopInLuminance = heardIn(luminanceWindow_, luminanceMeter_.last(), kStop) &&
        luminance[kStop] > std::max(luminance[kStart576], luminance[kStart288]);
    const bool stop = present(kStop) || heard(kStop) || stopInLuminance;
    const bool keyedAtTheStopRate = keepsToTheStopRate(stop ? bins.value[kStop] : 0.0);
    if (keyedStop_.push(stop, blockStart, blockEnd) == Change::Confirmed) {
        if (!keyedAtTheStopRate) {
            keyedStop_.reset(); // picture detail: heard afresh from here on
            return;
        }
        int64_t begin = keyedEdges_.begin(keyedStop_.runStart(), kStopToneHz, 0.0, kSearch) - contrastMeter_.delay();
        ControlEvent stopBegan{ControlEvent::Kind::StopBegan, begin};
        stopBegan.sharpBegin = keyedBeginIsSharp(begin);
        if (!stopBegan.sharpBegin) // and is not said to be sharp where placed anew
            stopBegan.sample = keyedBeginWherePowerRises(begin);
        events.push_back(stopBegan);
    }
}

bool ControlSignalDetector::keepsToTheStopRate(std::complex<double> value)
{
    // Each block's keying turns against the stop rate by its phase step from
    // the block before (none where either holds no stop); over the
    // confirmation window, the steps weighted by their power tell the rate.
    stopSteps_.push_back(value * std::conj(previousStopValue_) * stopTurn_);
    previousStopValue_ = value;
    const auto windowBlocks = static_cast<size_t>(std::lround(ToneRunSettings{}.windowSeconds / kKeyedBlockSeconds));
    while (stopSteps_.size() > windowBlocks)
        stopSteps_.pop_front();
    const std::complex<double> turn = std::accumulate(stopSteps_.begin(), stopSteps_.end(), std::complex<double>());
    const double strayHz = std::arg(turn) / (2.0 * M_PI * kKeyedBlockSeconds);
    return std::abs(strayHz) <= kStopRateToleranceHz;
}

void ControlSignalDetector::toneBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events)
{
    const BinPowers &bins = toneMeter_.last();
    auto present = [&](size_t tone) {
        double strongest = *std::max_element(bins.power.begin() + 3 * tone, bins.power.begin() + 3 * tone + 3);
        return bins.meanPower > 0.0 && strongest >= kToneMinShare * bins.meanPower;
    };
    int64_t blockStart = blockEnd - static_cast<int64_t>(toneMeter_.blockLength());
    bool start576 = present(0), start288 = present(1);
    if (start576 || start288)
        toneStartHz_ = start576 ? kStartToneIoc576Hz : kStartToneIoc288Hz;
    constexpr double kSearch = kToneSearchSeconds;
    using Change = ToneRunTracker::Change;
    if (toneStart_.push(start576 || start288, blockStart, blockEnd) == Change::Ended) {
        int64_t end = toneEdges_.end(toneStart_.runEnd(), toneStartHz_ - kCentreHz, kToneMistuningHz, kSearch);
        bool sharp = toneEndIsSharp(end);
        // A plain tone lies below the fax band, and over two paths the two
        // fade at different moments: where the tone fades out before its
        // end (its end then placed early, or sharp only in name), the
        // phasing lines coming in plainly show where it ended; a tone's end
        // far from where they come in, plainly or not, is not sharp.
        if (const auto onset = faxBandOnset(toneStart_.runEnd(), toneStartHz_ - kCentreHz)) {
            if (onset->plain)
                end = onset->at;
            sharp = onset->plain || (sharp && std::abs(onset->at - end) <= std::lround(kOnsetAgreesSeconds * rate_));
        }
        events.push_back({ControlEvent::Kind::StartEnded, end, 0.0, toneStart_.runWentOn(), sharp});
    }
    if (toneStop_.push(present(2), blockStart, blockEnd) == Change::Confirmed) {
        int64_t begin = toneEdges_.begin(toneStop_.runStart(), kStopToneHz - kCentreHz, kToneMistuningHz, kSearch);
        ControlEvent stopBegan{ControlEvent::Kind::StopBegan, begin};
        stopBegan.sharpBegin = toneBeginIsSharp(begin);
        events.push_back(stopBegan);
    }
}

int64_t ControlSignalDetector::sharpWindow() const
{
    return std::lround(kSharpWindowSeconds * rate_);
}

bool ControlSignalDetector::keyedEndIsSharp(int64_t end) const
{
    return keyedEndIsSharp(end, pulseOnset(end));
}

bool ControlSignalDetector::keyedEndIsSharp(int64_t end, const std::optional<PulseOnset> &onset) const
{
    if (!onset || onset->lineKept > kLineDips || onset->pulseGrowth < kPulseKept)
        return false;
    const auto strengths = keyedEdges_.strengthsAround(end + contrastMeter_.delay(), keyedStartHz_, sharpWindow());
    if (!strengths || strengths->before < kSharpBefore)
        return false;
    // Where the pulse comes in plainly, a later path's keying may go on a
    // little after the end; where it does not, the lines' level is gone plainly.
    if (onset->pulseGrowth >= kPulseGrows)
        return strengths->after <= kSharpAfterPlainPulse;
    return onset->lineKept <= kLineGone && strengths->after <= kSharpAfter;
}

std::optional<int64_t> ControlSignalDetector::keyedEndWhereItsPowerFalls(int64_t middle) const
{
    const int64_t window = std::lround(kKeyingPowerSeconds * rate_);
    const std::optional<ToneEdges::Step> fall = keyedEdges_.fall(middle, keyedStartHz_, window, kStartSearchSeconds);
    if (!fall)
        return std::nullopt;
    const int64_t end = keyedEdges_.end(fall->at, keyedStartHz_, 0.0, kLastCyclesSearchSeconds, kLastCyclesSeconds) -
        contrastMeter_.delay();
    return keyedEndIsSharp(end) ? std::optional<int64_t>(end) : std::nullopt;
}

std::optional<int64_t> ControlSignalDetector::keyedEndWherePulseComesIn(int64_t middle) const
{
    // The first run of places where the end would be sharp with the pulse
    // coming in plainly that is at least kPulseRunShare of the levels'
    // window long (a pulse coming in shows so over about that window,
    // a fade's passing shape over a few places), and in it the place where
    // the lines' level is gone most against the pulse's growth.
    const auto search = static_cast<int64_t>(kStartSearchSeconds * rate_);
    const auto leastRun = std::lround(kPulseRunShare * kOnsetWindowSeconds * rate_);
    int64_t run = 0;
    std::optional<int64_t> best;
    double bestScore = 0.0;
    for (int64_t at = middle - search; at <= middle + search; ++at) {
        const std::optional<PulseOnset> onset = pulseOnset(at);
        if (onset && onset->pulseGrowth >= kPulseGrows && keyedEndIsSharp(at, onset)) {
            const double score = onset->pulseGrowth / std::max(onset->lineKept, kLeastLineKept);
            if (run++ == 0 || score > bestScore) {
                best = at;
                bestScore = score;
            }
        } else if (run >= leastRun) {
            break;
        } else {
            run = 0;
        }
    }
    return run >= leastRun ? best : std::nullopt;
}

std::optional<ControlSignalDetector::PulseOnset> ControlSignalDetector::pulseOnset(int64_t end) const
{
    const int64_t window = std::lround(kOnsetWindowSeconds * rate_);
    auto power = [&](int64_t from, int64_t to, double hz) {
        return toneEdges_.powerAt(end + from, end + to, hz - kCentreHz, window);
    };
    const auto black = power(-3 * window / 2, -window / 2, kBlackHz),
               blackAfter = power(window / 2, 3 * window / 2, kBlackHz);
    const auto white = power(-3 * window / 2, -window / 2, kWhiteHz),
               whiteAfter = power(window / 2, 3 * window / 2, kWhiteHz);
    const int64_t lineFrom = std::lround(kLineLevelFromSeconds * rate_),
                  lineTo = lineFrom + std::lround(kLineLevelSeconds * rate_);
    const auto blackLine = power(lineFrom, lineTo, kBlackHz), whiteLine = power(lineFrom, lineTo, kWhiteHz);
    if (!black || !blackAfter || !white || !whiteAfter || !blackLine || !whiteLine || *black <= 0.0 || *white <= 0.0)
        return std::nullopt;
    // The level the phasing lines hold most of is their own, the other their
    // pulse's: each against its power in the keying just before, where both
    // are sent alike (two paths may take down one level's power and not the
    // other's, a few hundred hertz apart).
    const bool blackLines = *blackLine * *white >= *whiteLine * *black;
    if (blackLines)
        return PulseOnset{*blackAfter / *black, *whiteAfter / *white};
    return PulseOnset{*whiteAfter / *white, *blackAfter / *black};
}

std::optional<ToneEdges::Step> ControlSignalDetector::faxBandOnset(int64_t coarse, double toneHz) const
{
    const int64_t window = std::lround(kOnsetWindowSeconds * rate_);
    const auto black = toneEdges_.rise(coarse, kBlackHz - kCentreHz, window, kToneSearchSeconds);
    const auto white = toneEdges_.rise(coarse, kWhiteHz - kCentreHz, window, kToneSearchSeconds);
    const auto tone = toneEdges_.fall(coarse, toneHz, window, kToneSearchSeconds);
    if (!black || !white || !tone)
        return std::nullopt;
    // A phasing line begins with its pulse, at the level the line holds
    // least of (over two paths its notch may take either level, and the
    // line's own level coming in after the pulse is then taken for the
    // onset, half a pulse or a whole one late). Where the tone plainly
    // ended well before the pulse came in, a fade lay between them and
    // took the pulse's beginning.
    const bool whitePulse = white->after < black->after;
    const ToneEdges::Step &pulse = whitePulse ? *white : *black;
    const ToneEdges::Step &line = whitePulse ? *black : *white;
    const bool gap = tone->plain && pulse.at - tone->at > std::lround(kOnsetGapSeconds * rate_);
    return ToneEdges::Step{pulse.at, pulse.plain && (!line.plain || pulse.at <= line.at) && !gap, pulse.after};
}

bool ControlSignalDetector::toneEndIsSharp(int64_t end) const
{
    return endsSharply(toneEdges_.strengthsAround(end, toneStartHz_ - kCentreHz, sharpWindow()));
}

bool ControlSignalDetector::keyedBeginIsSharp(int64_t begin) const
{
    const int64_t at = begin + contrastMeter_.delay();
    const int64_t window = std::lround(kStopOnsetSeconds * rate_);
    const std::optional<ToneEdges::Strengths> strengths = keyedEdges_.strengthsAroundOnset(at, kStopToneHz, window);
    return beginsSharply(strengths, keyedEdges_.rise(at, kStopToneHz, window, kKeyedSearchSeconds)) &&
        strengths->after <= kKeyedStopAfterMost;
}

int64_t ControlSignalDetector::keyedBeginWherePowerRises(int64_t begin) const
{
    const int64_t coarse = keyedStop_.runStart();
    if (begin + contrastMeter_.delay() - coarse <= std::lround(kLatestBeginSeconds * rate_))
        return begin;
    const std::optional<ToneEdges::Step> rise =
        keyedEdges_.rise(coarse, kStopToneHz, std::lround(kStopOnsetSeconds * rate_), kKeyedSearchSeconds);
    return rise ? std::min(begin, rise->at - contrastMeter_.delay()) : begin;
}

bool ControlSignalDetector::toneBeginIsSharp(int64_t begin) const
{
    const double hz = kStopToneHz - kCentreHz;
    return beginsSharply(toneEdges_.strengthsAroundOnset(begin, hz, std::lround(kStopOnsetSeconds * rate_)),
                         toneEdges_.rise(begin, hz, std::lround(kOnsetWindowSeconds * rate_), kToneSearchSeconds));
}

} // namespace dvd
