/*
 * Builds the test material for the fax engine and measures what comes back. Synthetic pictures are
 * turned into audio along a timeline: phasing pulses, picture rows sent as frequency between
 * kBlackHz and kBlackHz + kShiftHz, start and stop signals, then optional noise, fading, clicks,
 * mistuning and sample-clock error. WAV files are written and read, and shared recording folders
 * are listed. Received pictures are scored against their sources by correlation, error, streak
 * runs and their place in the sent line stream. There is no shared state: each call seeds its own
 * generator, so the same parameters always give the same output.
 */
#include "FaxSynth.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace faxsynth {

namespace {

// Luminance 0 sends kBlackHz and luminance 1 sends kBlackHz + kShiftHz, so mid grey (0.5) is 1900
// Hz and white is 2300 Hz.
constexpr double kBlackHz = 1500.0;
constexpr double kShiftHz = 800.0;
constexpr double kStopHz = 450.0;
// The band the SNR is stated in. levelsFor scales noise that spreads over the whole band up to
// half the sample rate down to this band.
constexpr double kNoiseBandHz = 3000.0;
// Peak budget for the signal plus about three noise sigmas, which keeps clipping in toSample rare.
constexpr double kHeadroom = 0.9;
// Must match the width of a received row. streamScore and rowCorrelation index rows by it, and
// placeInStream refuses sources of any other width.
constexpr int64_t kReceivedColumns = 1810; // of a received picture's rows

// Fills the half-open box [x0,x1)×[y0,y1) clipped to the picture. A box partly off the picture
// draws only its part on it, and one wholly off draws nothing.
void fillRect(Picture &p, int x0, int y0, int x1, int y1, uint8_t grey)
{
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            p.at(x, y) = grey;
}

// Fills every pixel within radius of the centre, edge included, and skips pixels off the picture.
void drawDisc(Picture &p, int cx, int cy, int radius, uint8_t grey)
{
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height &&
                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                p.at(x, y) = grey;
}

// Returns 675 for an IOC of 288 and 300 for any other value.
double startSignalHz(int ioc)
{
    return ioc == 288 ? 675.0 : 300.0;
}

// Noise and signal amplitudes (full scale 1) for an SNR in the noise band.
struct Levels {
    double signal;
    double noiseSigma;
};

// 0.5 is a unit sine's power. At 10 dB and 8000 Hz: sqrt(0.5/10 × 4000/3000) = 0.258, so signal =
// min(0.5, 0.9/1.775) = 0.5 and sigma = 0.129. An SNR of infinity or NaN gives a noiseless 0.5.
Levels levelsFor(double snrDb, double sampleRate)
{
    if (!std::isfinite(snrDb))
        return {0.5, 0.0};
    // noise power in the 3 kHz band = signal power / snr
    double sigmaOverSignal = std::sqrt(0.5 / std::pow(10.0, snrDb / 10.0) * (sampleRate / 2.0) / kNoiseBandHz);
    // The signal is only lowered when the signal plus three sigmas would pass the headroom.
    double signal = std::min(0.5, kHeadroom / (1.0 + 3.0 * sigmaOverSignal));
    return {signal, signal * sigmaOverSignal};
}

// Smooth fading between full level and fadingDepthDb below it.
double fadingGain(double time, const FaxParams &params)
{
    // A depth of zero or below turns fading off. Any positive depth divides by
    // fadingPeriodSeconds.
    if (params.fadingDepthDb <= 0.0)
        return 1.0;
    // down runs from 0 at multiples of the period to 1 at half periods. With a depth of 20 dB, the
    // gain at a half period is 0.1.
    double down = 0.5 * (1.0 - std::cos(2.0 * M_PI * time / params.fadingPeriodSeconds));
    return std::pow(10.0, -params.fadingDepthDb * down / 20.0);
}

// Impulsive noise: bursts of a few samples' noise, decaying within about a
// millisecond, at random times.
std::vector<double> clickTrain(size_t count, const FaxParams &params, std::mt19937 &random)
{
    std::vector<double> clicks(count, 0.0);
    if (params.clicksPerSecond <= 0.0)
        return clicks;
    // Click times form a Poisson process: the gaps are exponential with a mean of
    // 1/clicksPerSecond seconds.
    std::exponential_distribution<double> gap(params.clicksPerSecond);
    std::uniform_real_distribution<double> swing(-1.0, 1.0);
    // Time constant of 0.2 ms. At 8000 Hz that is exp(-1/1.6) ≈ 0.535 per sample, so a burst of
    // amplitude 1 falls under 1e-3 after about 11 samples. Overlapping bursts add up. This draws
    // from the caller's generator, so turning clicks on changes the noise drawn later.
    const double decay = std::exp(-1.0 / (0.0002 * params.sampleRate));
    for (double at = gap(random); at * params.sampleRate < static_cast<double>(count); at += gap(random)) {
        double amplitude = params.clickAmplitude;
        for (auto n = static_cast<size_t>(at * params.sampleRate); n < count && amplitude > 1e-3; ++n) {
            clicks[n] += amplitude * swing(random);
            amplitude *= decay;
        }
    }
    return clicks;
}

int16_t toSample(double value)
{
    // The upper clamp keeps 1.0 at 32767 instead of overflowing to 32768, while -1.0 maps to
    // -32768.
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 32767.0 / 32768.0) * 32768.0));
}

} // namespace

// Draw order matters, because later shapes overwrite earlier ones. The chart has a grey wedge over
// the top eighth, a grid of lines every 100 columns and every 50 rows, a disc with a grey core, a
// diagonal band, blocks seeded with 7 (the same on every call), and a left-to-right ramp in the
// bottom-left quarter.
Picture testChart(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.grey.assign(static_cast<size_t>(width) * height, 255);
    int wedgeRows = height / 8;
    for (int step = 0; step < 8; ++step)
        fillRect(p, step * width / 8, 0, (step + 1) * width / 8, wedgeRows, static_cast<uint8_t>(step * 255 / 7));
    for (int x = 0; x < width; x += 100)
        fillRect(p, x, wedgeRows, x + 3, height, 0);
    for (int y = wedgeRows; y < height; y += 50)
        fillRect(p, 0, y, width, y + 2, 0);
    drawDisc(p, width / 4, height / 2, height / 6, 0);
    drawDisc(p, width / 4, height / 2, height / 10, 160);
    // A band 5 pixels wide that moves one column right for each row down, starting below the
    // wedge.
    for (int t = 0; t < height / 2; ++t)
        fillRect(p, width / 2 + t, wedgeRows + t, width / 2 + t + 5, wedgeRows + t + 1, 0);
    std::mt19937 random(7);
    for (int y = height / 2; y + 14 < height; y += 20)
        for (int x = width * 5 / 8; x + 10 < width; x += 12)
            if (random() % 3 != 0)
                fillRect(p, x, y, x + 8, y + 12, 0);
    for (int y = height * 3 / 4; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            p.at(x, y) = static_cast<uint8_t>(x * 255 / (width / 2));
    return p;
}

// Every row draws its own random black or white blocks, so no two rows are likely to match and a
// row slip shows. fillRect clips the last block of a row.
Picture blockLines(int width, int height, int block, uint32_t seed)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.grey.resize(static_cast<size_t>(width) * height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += block)
            fillRect(p, x, y, x + block, y + 1, random() % 2 == 0 ? 0 : 255);
    return p;
}

// Works on a copy. A share of 0.1 on 1810 columns whitens 181 columns.
Picture withWhiteMargin(Picture picture, double share)
{
    fillRect(picture, 0, 0, static_cast<int>(std::lround(share * picture.width)), picture.height, 255);
    return picture;
}

// The square wave starts black. With period 10, offsets 0–4 are black and 5–9 white; with an odd
// period, black gets the smaller half.
void drawStripes(Picture &picture, int first, int width, int top, int bottom, int period)
{
    for (int y = std::max(0, top); y < std::min(picture.height, bottom); ++y)
        for (int x = first; x < std::min(picture.width, first + width); ++x)
            picture.at(x, y) = (x - first) % period < period / 2 ? 0 : 255;
}

// Each row's columns are folded by their phase modulo period, and each phase is averaged. Contrast
// is the highest phase mean minus the lowest, averaged over the rows. Perfect stripes score 255,
// and stripes smeared to uniform grey score 0.
double stripeContrast(const std::vector<uint8_t> &received, int pictureWidth, int first, int width, int top, int bottom,
                      int period)
{
    double total = 0.0;
    for (int y = top; y < bottom; ++y) {
        std::vector<double> sums(static_cast<size_t>(period), 0.0);
        std::vector<int> counts(static_cast<size_t>(period), 0);
        for (int x = first; x < first + width; ++x) {
            sums[static_cast<size_t>((x - first) % period)] += received[static_cast<size_t>(y) * pictureWidth + x];
            ++counts[static_cast<size_t>((x - first) % period)];
        }
        double low = 255.0, high = 0.0;
        for (int p = 0; p < period; ++p) {
            double mean = sums[static_cast<size_t>(p)] / std::max(1, counts[static_cast<size_t>(p)]);
            low = std::min(low, mean);
            high = std::max(high, mean);
        }
        total += high - low;
    }
    return total / std::max(1, bottom - top);
}

// Times are seconds from the first sample. One line lasts 60/lpm, so 120 LPM gives 0.5 s. Every
// phasing line and every picture row takes one line.
FaxTimeline timelineFor(const Picture &picture, const FaxParams &params)
{
    double line = 60.0 / params.lpm;
    FaxTimeline t;
    t.startSignalBegin = params.leadSeconds;
    t.startSignalEnd = t.startSignalBegin + params.startSeconds;
    t.pictureBegin = t.startSignalEnd + params.phasingLines * line;
    t.stopSignalBegin = t.pictureBegin + picture.height * line;
    // The total includes the black carrier after the stop signal and the trailing silence.
    t.total = t.stopSignalBegin + params.stopSeconds + params.blackAfterStopSeconds + params.tailSeconds;
    return t;
}

std::vector<int16_t> synthesizeFax(const Picture &picture, const FaxParams &params)
{
    FaxTimeline t = timelineFor(picture, params);
    double line = 60.0 / params.lpm;
    // Sample n stands for time n/trueRate. A positive ppm therefore stretches the content over
    // more samples, while count still uses the nominal rate. Example: +100 ppm at 8000 Hz gives a
    // true rate of 8000.8.
    double trueRate = params.sampleRate * (1.0 + params.ppm * 1e-6);
    Levels levels = levelsFor(params.snrDb, params.sampleRate);
    double stopEnd = t.stopSignalBegin + params.stopSeconds;
    double blackEnd = stopEnd + params.blackAfterStopSeconds;
    bool tones = params.controlForm == ControlForm::AudioTone;

    // Returns 1 for the first half of each cycle and 0 for the second. Outside the tone form,
    // start and stop signals are sent this way, as the carrier switched between white and black.
    auto square = [](double time, double hz) { return std::fmod(time * hz, 1.0) < 0.5 ? 1.0 : 0.0; };
    // Luminance at a time, or a negative value where no fax carrier is sent.
    auto luminance = [&](double time) -> double {
        // A negative value means no fax carrier, which leaves the frequency to plainTone.
        if (time < t.startSignalBegin || time >= blackEnd)
            return -1.0;
        if (time < t.startSignalEnd)
            return tones ? -1.0 : square(time, startSignalHz(params.ioc));
        // Phasing lines are white for their first 5% and black for the rest. On 1810 columns that
        // is about 90 columns, the width EngineSession's pulse search sums.
        if (time < t.pictureBegin) {
            double phase = std::fmod(time - t.startSignalEnd, line) / line;
            return phase < 0.05 ? 1.0 : 0.0;
        }
        if (time < t.stopSignalBegin) {
            // The whole part of lines gives the row and the fraction gives the column. For
            // example, 3.25 lines at width 1810 is row 3, column 452. The min calls catch floating
            // rounding at the ends.
            double lines = (time - t.pictureBegin) / line;
            int row = std::min(picture.height - 1, static_cast<int>(lines));
            int column = std::min(picture.width - 1, static_cast<int>((lines - row) * picture.width));
            return picture.at(column, row) / 255.0;
        }
        if (time < stopEnd)
            return tones ? -1.0 : square(time, kStopHz);
        // Between the end of the stop signal and blackEnd, the carrier is sent black.
        return 0.0;
    };
    // Only the AudioTone form sends plain tones, and only where luminance reports no carrier.
    auto plainTone = [&](double time) -> double {
        if (!tones)
            return 0.0;
        if (time >= t.startSignalBegin && time < t.startSignalEnd)
            return startSignalHz(params.ioc);
        if (time >= t.stopSignalBegin && time < stopEnd)
            return kStopHz;
        return 0.0;
    };

    auto count = static_cast<size_t>(t.total * params.sampleRate);
    std::vector<int16_t> out(count);
    std::mt19937 random(params.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<double> clicks = clickTrain(count, params, random);
    double phase = 0.0;
    for (size_t n = 0; n < count; ++n) {
        double time = static_cast<double>(n) / trueRate;
        double value = 0.0;
        double lum = luminance(time);
        double toneHz = plainTone(time);
        // A frequency of 0 means silence, leaving only noise.
        double hz = lum >= 0.0 ? kBlackHz + kShiftHz * lum : toneHz;
        if (hz > 0.0) {
            double drift = params.driftHz * time / t.total;
            // The phase is accumulated rather than taken from time, so it stays continuous when
            // the frequency jumps. Drift ramps linearly from 0 to driftHz over the timeline;
            // mistuneHz is a constant offset.
            phase += 2.0 * M_PI * (hz + params.mistuneHz + drift) / trueRate;
            // Wrapping the phase keeps precision over long recordings.
            phase = std::fmod(phase, 2.0 * M_PI);
            value = levels.signal * fadingGain(time, params) * std::sin(phase);
        }
        // Noise is added everywhere, carrier or not.
        if (levels.noiseSigma > 0.0)
            value += levels.noiseSigma * gauss(random);
        out[n] = toSample(value + clicks[n]);
    }
    return out;
}

std::vector<int16_t> synthesizeNoise(double seconds, double sampleRate, double snrDb, uint32_t seed)
{
    // A non-finite SNR is taken as 0 dB, and only the noise sigma is used. At 8000 Hz:
    // sigmaOverSignal = 0.816, signal = 0.9/3.449 = 0.261, so sigma = 0.213.
    Levels levels = levelsFor(std::isfinite(snrDb) ? snrDb : 0.0, sampleRate);
    auto count = static_cast<size_t>(seconds * sampleRate);
    std::vector<int16_t> out(count);
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, levels.noiseSigma);
    for (auto &sample : out)
        sample = toSample(gauss(random));
    return out;
}

// Writes a 44-byte RIFF header (PCM, mono, 16-bit, byte rate = rate × 2, block align 2), then the
// samples. Everything is written byte by byte in little-endian order whatever the host. Returns
// false if the open, any write or the close fails.
bool writeWav(const std::string &path, const std::vector<int16_t> &samples, int sampleRate)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    auto put32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    auto put16 = [&](uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    std::fwrite("data", 1, 4, file);
    put32(dataBytes);
    for (int16_t s : samples)
        put16(static_cast<uint16_t>(s));
    bool ok = std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

// Walks the chunks from offset 12 onward. Returns a default Recording for files that are not
// RIFF/WAVE, that have no fmt chunk for 16-bit PCM, or whose data chunk comes before fmt.
Recording readWav(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto little = [&](size_t at, size_t size) {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        return value;
    };
    Recording recording;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return recording;
    size_t channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        // Sizes are clamped to the bytes left, so a truncated file still yields the samples it
        // holds.
        const size_t size = std::min<size_t>(little(at + 4, 4), bytes.size() - at - 8);
        const char *id = bytes.data() + at;
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16 && little(at + 8, 2) == 1 && little(at + 22, 2) == 16) {
            channels = little(at + 10, 2);
            recording.sampleRate = static_cast<int>(little(at + 12, 4));
        } else if (std::memcmp(id, "data", 4) == 0 && channels > 0) {
            // Only the first channel of each frame is kept.
            for (size_t frame = at + 8; frame + 2 * channels <= at + 8 + size; frame += 2 * channels)
                recording.samples.push_back(static_cast<int16_t>(little(frame, 2)));
            return recording;
        }
        // Chunks are padded to an even size.
        at += 8 + size + (size & 1);
    }
    return recording;
}

// A non-empty environment variable wins. Otherwise the search walks up from the parent of
// FAXSYNTH_SOURCE_DIR, and the nearest shared/data/<folderName> is used. If no folder is found,
// the error-code iterator yields nothing and the list is empty. Sorting gives a fixed order.
std::vector<std::string> sharedRecordings(const char *variable, const std::string &folderName)
{
    const char *named = std::getenv(variable);
    std::filesystem::path folder = named && *named ? named : "";
    // Else the nearest shared/data/<folderName> beside the sources or a folder above them.
    std::error_code error;
    for (std::filesystem::path above = std::filesystem::path(FAXSYNTH_SOURCE_DIR).parent_path();
         folder.empty() && !above.empty(); above = above.parent_path()) {
        if (std::filesystem::is_directory(above / "shared/data" / folderName, error))
            folder = above / "shared/data" / folderName;
        // At the root, parent_path returns the same path, so the loop must stop here.
        if (above == above.parent_path())
            break;
    }
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".wav")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> offAirRecordings()
{
    return sharedRecordings("RIVADUR_REAL_AUDIO", "real-audio");
}

// Pearson correlation over the common prefix, in [-1, 1]. Returns 0 when the prefix is empty or
// either side is constant.
double correlation(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return 0.0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        double da = a[i] - ma, db = b[i] - mb;
        sab += da * db;
        saa += da * da;
        sbb += db * db;
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

// Mean absolute difference over the common prefix; returns 0 when it is empty.
double meanAbsoluteError(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return 0.0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / n;
}

namespace {

// Wrong by more than a quarter of the grey scale where the rows above and
// below were sent alike.
bool wrongAt(const std::vector<uint8_t> &received, const Picture &source, int x, int y)
{
    // Only pixels whose source neighbours above and below match them are judged. A one-row slip at
    // a horizontal edge therefore does not count. The caller must keep 1 ≤ y < height−1.
    const uint8_t sent = source.at(x, y);
    return source.at(x, y - 1) == sent && source.at(x, y + 1) == sent &&
        std::abs(received[static_cast<size_t>(y) * source.width + x] - sent) > 64;
}

// x runs one past the last column, so a run that reaches the right edge is still closed and
// counted. longest covers every run, while pixels only sums runs of at least kStreakPixels.
template <typename Wrong> Streaks runsAlongRows(const Picture &source, Wrong wrong)
{
    Streaks found;
    for (int y = 1; y + 1 < source.height; ++y) {
        int run = 0;
        for (int x = 0; x <= source.width; ++x) {
            if (x < source.width && wrong(x, y)) {
                ++run;
                continue;
            }
            found.longest = std::max(found.longest, run);
            found.pixels += run >= Streaks::kStreakPixels ? run : 0;
            run = 0;
        }
    }
    return found;
}

} // namespace

Streaks streaks(const std::vector<uint8_t> &received, const Picture &source)
{
    return runsAlongRows(source, [&](int x, int y) { return wrongAt(received, source, x, y); });
}

// Counts only the errors that the reference got right: the streaks new in received.
Streaks streaksBeyond(const std::vector<uint8_t> &received, const std::vector<uint8_t> &reference,
                      const Picture &source)
{
    return runsAlongRows(
        source, [&](int x, int y) { return wrongAt(received, source, x, y) && !wrongAt(reference, source, x, y); });
}

namespace {

// How well received rows match the source stream from pixel `at` on (rows
// follow each other in the stream as lines do), as a sum of products about
// mid grey.
double streamScore(const ReceivedFax &fax, int firstRow, int rows, const std::vector<uint8_t> &stream, int64_t at)
{
    // Source stream positions outside the picture count as 128 and so add nothing.
    const int64_t width = kReceivedColumns;
    double sum = 0.0;
    for (int r = 0; r < rows; ++r) {
        const uint8_t *row = fax.grey.data() + static_cast<size_t>(firstRow + r) * kReceivedColumns;
        for (int64_t x = 0; x < width; ++x) {
            const int64_t i = at + r * width + x;
            const double sent =
                i >= 0 && i < static_cast<int64_t>(stream.size()) ? stream[static_cast<size_t>(i)] : 128;
            sum += (row[x] - 128.0) * (sent - 128.0);
        }
    }
    return sum;
}

} // namespace

StreamPlace placeInStream(const ReceivedFax &fax, int firstRow, int rows, const Picture &source, int nearLine)
{
    constexpr int kLineReach = 2;
    constexpr int kStep = 2; // blocks are wider than this: the coarse search cannot step over the peak
    const int64_t width = source.width;
    // Limits rows to those actually received from firstRow on.
    rows = std::clamp(rows, 0, static_cast<int>(fax.lineCount) - firstRow);
    StreamPlace place;
    if (rows <= 0 || width != kReceivedColumns)
        return place;
    // Each row's pixel x shows the stream's pixel at + row * width + x.
    const int64_t from = (nearLine - kLineReach) * width, to = (nearLine + kLineReach) * width;
    int64_t best = from;
    double bestScore = -1e300;
    auto tryAt = [&](int64_t at) {
        const double score = streamScore(fax, firstRow, rows, source.grey, at);
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    };
    for (int64_t at = from; at <= to; at += kStep)
        tryAt(at);
    for (int64_t at = best - kStep + 1; at < best + kStep; ++at)
        tryAt(at);
    double at = static_cast<double>(best);
    const double l = streamScore(fax, firstRow, rows, source.grey, best - 1);
    const double r = streamScore(fax, firstRow, rows, source.grey, best + 1);
    // The vertex offset is 0.5(l−r)/(l−2c+r), applied only when the curvature is negative, meaning
    // best is a true peak.
    if (l - 2 * bestScore + r < 0.0)
        at += 0.5 * (l - r) / (l - 2 * bestScore + r);
    place.line = static_cast<int>(std::lround(at / static_cast<double>(width)));
    place.columns = static_cast<double>(place.line) * static_cast<double>(width) - at;
    place.rowCorrelation = rowCorrelation(fax, firstRow, rows, source, place.line, place.columns);
    return place;
}

double rowCorrelation(const ReceivedFax &fax, int firstRow, int rows, const Picture &source, int line, double columns)
{
    const int64_t width = source.width;
    rows = std::clamp(rows, 0, static_cast<int>(fax.lineCount) - firstRow);
    if (rows <= 0 || width != kReceivedColumns)
        return 0.0;
    // Columns are rounded, so the comparison is to the nearest whole pixel.
    const int64_t at = line * width - std::lround(columns);
    std::vector<double> correlations;
    for (int row = 0; row < rows; ++row) {
        const auto received = fax.grey.begin() + static_cast<std::ptrdiff_t>((firstRow + row) * width);
        std::vector<uint8_t> sent(static_cast<size_t>(width), 128);
        for (int64_t x = 0; x < width; ++x) {
            const int64_t i = at + row * width + x;
            if (i >= 0 && i < static_cast<int64_t>(source.grey.size()))
                sent[static_cast<size_t>(x)] = source.grey[static_cast<size_t>(i)];
        }
        correlations.push_back(correlation(std::vector<uint8_t>(received, received + width), sent));
    }
    // The median of the per-row correlations (the upper one for an even count), so a few damaged
    // rows do not pull it down.
    std::nth_element(correlations.begin(), correlations.begin() + rows / 2, correlations.end());
    return correlations[static_cast<size_t>(rows / 2)];
}

} // namespace faxsynth
