/*
 * Builds synthetic APT test signals and scores decoded pictures against them. Signal lays out each
 * line as words per channel (sync, space, picture, telemetry) and takes them either from generated
 * patterns or from a precomputed textured frame. samples() turns those words into an
 * amplitude-modulated subcarrier, with optional clock error, range delay, subcarrier offset and
 * seeded noise. idealColumns() averages the same words into the column grid a decoder paints, and
 * that grid is the reference for lineShift, sourceLineOf and evaluate. evaluate first matches
 * decoded rows to source lines, then measures alignment and correlation, and finally runs the
 * level, wedge, detail and error measures; detail and error reuse the gain and offset found by the
 * level measure, so they must run after it.
 */
#include "AptSignalSynth.h"

#include "apt/AptDecoder.h"
#include "apt/AptFormat.h"

#include <algorithm>
#include <random>

namespace aptsynth {

using namespace apt;

namespace {

// Smooth test pattern for channel A. The amplitudes sum to 0.5 around the 0.5 base, so the clamp
// only trims the extremes.
double pictureA(int line, int x)
{
    const double v = 0.5 + 0.28 * std::sin(2.0 * M_PI * x / 97.0 + line / 13.0) +
        0.18 * std::cos(2.0 * M_PI * line / 41.0 + x / 53.0) + 0.04 * std::sin(x * 0.31 + line * 0.7);
    return std::clamp(v, 0.0, 1.0);
}

double pictureB(int line, int x)
{
    const double dx = x - 454.0, dy = 2.0 * ((line % 300) - 150.0);
    const double v = 0.5 + 0.42 * std::cos(std::sqrt(dx * dx + dy * dy) / 17.0) * (x < 600 ? 1.0 : -0.8);
    return std::clamp(v, 0.0, 1.0);
}

double telemetry(int line, bool channelB)
{
    // Wedges 0 to 7 form a staircase from 1/8 to 1, and wedge 8 is zero. Wedge 15 identifies the
    // channel (0.25 for A, 0.5 for B). Any other wedge gives 0.4 + 0.02 × wedge, so wedge 9 gives
    // 0.58.
    const int wedge = Signal::wedgeOf(line);
    if (wedge < 8)
        return (wedge + 1) / 8.0;
    if (wedge == 8)
        return 0.0;
    return wedge == 15 ? (channelB ? 0.5 : 0.25) : 0.4 + 0.02 * wedge; // calibration, channel identifier
}

double channelWord(int line, int index, bool channelB)
{
    // The index walks through the sections in order; each section's length is subtracted before
    // the next test, so the picture index starts at 0.
    if (index < kSyncWords)
        return (channelB ? kSyncB : kSyncA)[size_t(index)];
    index -= kSyncWords;
    if (index < kSpaceWords)
        return (line % 120) < 2 ? 1.0 : 0.0; // minute markers
    index -= kSpaceWords;
    if (index < kPictureWords)
        return channelB ? pictureB(line, index) : pictureA(line, index);
    return telemetry(line, channelB);
}

// A hash of a lattice point to -1..1.
double lattice(int x, int y, uint32_t seed)
{
    // Multiplying by large odd constants and then xor-shifting spreads neighbouring lattice points
    // apart. Dividing the 32-bit result by 2147483647.5 maps it to 0..2, and subtracting 1 gives
    // -1..1.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return h / 2147483647.5 - 1.0;
}

double valueNoise(double x, double y, uint32_t seed)
{
    // Bilinear blend of the four surrounding lattice values, with smoothstep-eased fractions so
    // the gradient is continuous across cell edges. At integer coordinates it returns the lattice
    // value itself.
    const double x0 = std::floor(x), y0 = std::floor(y);
    const auto ease = [](double f) { return f * f * (3.0 - 2.0 * f); };
    const double fx = ease(x - x0), fy = ease(y - y0);
    const int ix = int(x0), iy = int(y0);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Texture with detail at every scale from 256 words down to one, about -1..1.
double texture(double x, double y, uint32_t seed)
{
    double sum = 0.0, norm = 0.0, amplitude = 1.0;
    // Nine octaves (256, 128, … 1). Each octave has 0.7 of the previous amplitude and its own
    // seed, so the layers are uncorrelated. Averaging octaves narrows the spread, which the factor
    // 2.5 widens again.
    for (double scale = 256.0; scale >= 1.0; scale /= 2.0, amplitude *= 0.7) {
        sum += amplitude * valueNoise(x / scale, y / scale, seed++ * 16u);
        norm += amplitude;
    }
    return 2.5 * sum / norm;
}

double smoothStep(double from, double to, double x)
{
    const double f = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}

// A frame as a decoded pass shows it: channel A visible (dark sea down to
// pure black, coasts, land, bright clouds), channel B infrared (cold space
// white), sync pulses between 0.12 and 0.85, wedges at their nominal levels.
constexpr double kFrameSyncBlack = 0.12;
// Sync words are scaled into this band rather than 0..1, as a decoded pass shows them.
constexpr double kFrameSyncWhite = 0.85;

double framePicture(int line, int x, bool channelB)
{
    // Land is wherever one texture exceeds 0.05. Cloud cover eases from 0 to 1 as a second
    // texture, stretched by 1.3 along the line, rises through 0..0.3, and it blends ground toward
    // cloud tops. Channel A sea sits near 0.035 with a ±0.05 texture, so it reaches below zero,
    // which the final clamp turns into pure black.
    const double land = texture(x, line, 100) > 0.05 ? 1.0 : 0.0;
    const double cloud = smoothStep(0.0, 0.3, texture(1.3 * x, line, 200) + 0.05);
    const double tops = texture(x, line, 300);
    double ground, clouds;
    if (channelB) {
        ground = land > 0.0 ? 0.40 + 0.12 * texture(x, line, 400) : 0.46 + 0.04 * texture(x, line, 500);
        clouds = 0.62 + 0.3 * tops;
    } else {
        ground = land > 0.0 ? 0.30 + 0.2 * texture(x, line, 400) : 0.035 + 0.05 * texture(x, line, 500);
        clouds = 0.72 + 0.35 * tops;
    }
    return std::clamp(ground + cloud * (clouds - ground), 0.0, 1.0);
}

double frameWord(int line, int index, bool channelB)
{
    // The 0..1 sync pattern is stretched into the 0.12..0.85 band.
    if (index < kSyncWords)
        return kFrameSyncBlack + (kFrameSyncWhite - kFrameSyncBlack) * (channelB ? kSyncB : kSyncA)[size_t(index)];
    index -= kSyncWords;
    const bool marker = (line % 120) < 2;
    // In the space words, channel A is black with white minute markers and channel B is white with
    // black ones.
    if (index < kSpaceWords)
        return channelB ? (marker ? 0.05 : 0.93) : (marker ? 0.9 : 0.04);
    index -= kSpaceWords;
    if (index < kPictureWords)
        return framePicture(line, index, channelB);
    return telemetry(line, channelB);
}

std::vector<float> makeFrame(int lines)
{
    // The frame holds two lines beyond options.lines. Signal::word reads from it only below that
    // limit and falls back to channelWord beyond it. Channel B words are stored after channel A's
    // in each line, so index is the whole-line word index.
    std::vector<float> words(size_t(lines + 2) * kWordsPerLine);
    for (int line = 0; line < lines + 2; ++line)
        for (int index = 0; index < kWordsPerLine; ++index) {
            const bool channelB = index >= kWordsPerChannel;
            words[size_t(line) * kWordsPerLine + size_t(index)] =
                float(frameWord(line, channelB ? index - kWordsPerChannel : index, channelB));
        }
    return words;
}

// Columns that lie wholly inside words [firstWord, endWord).
std::vector<int> columnsWithin(int firstWord, int endWord)
{
    std::vector<int> columns;
    // Column c covers words [c·kWordsPerColumn, (c+1)·kWordsPerColumn). A column partly outside
    // the range is left out; with, say, 1.5 words per column and words [3, 9), columns 2 to 5
    // qualify.
    for (int c = 0; c < kColumns; ++c)
        if (c * kWordsPerColumn >= firstWord && (c + 1) * kWordsPerColumn <= endWord)
            columns.push_back(c);
    return columns;
}

} // namespace

Signal::Signal(Options options) : options_(std::move(options))
{
    // The frame is computed once and shared through a pointer to const, so copies of the Signal
    // reuse it.
    if (options_.scene == Scene::Frame)
        frame_ = std::make_shared<const std::vector<float>>(makeFrame(options_.lines));
}

double Signal::word(int line, int index) const
{
    const bool channelB = index >= kWordsPerChannel;
    // index counts over the whole line, so index < kSyncWords blanks only channel A's sync, to
    // mid-grey, on the lines from blankSyncFirst to blankSyncLast inclusive.
    const bool blank = line >= options_.blankSyncFirst && line <= options_.blankSyncLast;
    if (blank && index < kSyncWords)
        return 0.5;
    if (frame_ && line < options_.lines + 2)
        return (*frame_)[size_t(line) * kWordsPerLine + size_t(index)];
    return channelWord(line, channelB ? index - kWordsPerChannel : index, channelB);
}

double Signal::videoAt(double wordPosition) const
{
    // Words are held for their length with a short linear edge between them.
    const double p = std::max(0.0, wordPosition);
    // A negative position is held at 0. Each word keeps its value for the first 80 % of its
    // length, then ramps linearly to the next word, crossing into the next line after the last
    // word. Position 10.9 lies halfway through the ramp from word 10 to word 11.
    const long whole = long(p);
    const int line = int(whole / kWordsPerLine);
    const int index = int(whole % kWordsPerLine);
    const double here = word(line, index);
    const double fraction = p - double(whole);
    if (fraction < 0.8)
        return here;
    const int nextIndex = (index + 1) % kWordsPerLine;
    const double next = word(nextIndex == 0 ? line + 1 : line, nextIndex);
    return here + (next - here) * (fraction - 0.8) / 0.2;
}

std::vector<float> Signal::samples() const
{
    const Options &o = options_;
    // The sample clock runs fast or slow by clockErrorPpm, so 100 ppm at 11025 Hz gives 11026.1
    // samples per signal second. The duration starts at startWord, so a later start gives fewer
    // samples.
    const double trueRate = o.sampleRate * (1.0 + o.clockErrorPpm * 1e-6);
    const double seconds = (o.lines * double(kWordsPerLine) - o.startWord) / kWordRate;
    const size_t count = size_t(seconds * trueRate);
    const double range0 = o.rangeKm ? o.rangeKm(0.0) : 0.0;
    std::vector<float> out(count);
    double power = 0.0;
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / trueRate;
        // The change in range since t = 0, divided by the speed of light, delays the video. Only
        // the envelope is delayed; the subcarrier phase is not.
        const double travel = o.rangeKm ? (o.rangeKm(t) - range0) / kLightKmPerSecond : 0.0;
        const double video = videoAt((t - travel) * kWordRate + o.startWord);
        // The envelope floor of 0.13 keeps the carrier present at black. The factor 0.5 then
        // bounds samples to ±0.5 before noise is added.
        const double amplitude = 0.13 + 0.87 * video;
        const double s = amplitude * std::sin(2.0 * M_PI * (kSubcarrierHz + o.subcarrierOffsetHz) * t);
        out[n] = float(0.5 * s);
        power += double(out[n]) * out[n];
    }
    // Sigma comes from the mean signal power and the SNR in decibels; snrDb 20 gives a noise power
    // of power/100. An infinite snrDb adds no noise, and the fixed seed makes the noise
    // repeatable.
    if (std::isfinite(o.snrDb) && count > 0) {
        const double sigma = std::sqrt(power / double(count) / std::pow(10.0, o.snrDb / 10.0));
        std::mt19937 random(o.seed);
        std::normal_distribution<float> noise(0.0f, float(sigma));
        for (float &s : out)
            s += noise(random);
    }
    return out;
}

std::vector<double> Signal::idealColumns(int line) const
{
    std::vector<double> columns(kColumns);
    constexpr int kPoints = 8;
    for (int c = 0; c < kColumns; ++c) {
        double sum = 0.0;
        for (int k = 0; k < kPoints; ++k)
            sum += videoAt(line * double(kWordsPerLine) + (c + (k + 0.5) / kPoints) * kWordsPerColumn);
        columns[size_t(c)] = sum / kPoints;
    }
    return columns;
}

std::vector<int> pictureColumns(int channel)
{
    // Channel 1's picture is offset by one channel's worth of words.
    const int firstWord = channel * kWordsPerChannel + kPictureFirstWord;
    return columnsWithin(firstWord, firstWord + kPictureWords);
}

// For each integer shift s, decoded[c] (scaled to 0..1) is compared with ideal[c − s], clamped at
// the row's ends, so a positive result means the decoded row lies to the right. A parabola through
// the minimum and its two neighbours refines the result. For example, errors 4, 1 and 2 give
// curvature 4 and add 0.5·(4 − 2)/4 = 0.25. A minimum at either end of the range is not refined.
double lineShift(const uint8_t *decoded, const std::vector<double> &ideal, int first, int last, int maxShift)
{
    std::vector<double> errors;
    for (int s = -maxShift; s <= maxShift; ++s) {
        double e = 0.0;
        for (int c = first; c < last; ++c) {
            const int source = std::clamp(c - s, 0, int(ideal.size()) - 1);
            const double d = decoded[c] / 255.0 - ideal[size_t(source)];
            e += d * d;
        }
        errors.push_back(e);
    }
    const size_t best = size_t(std::min_element(errors.begin(), errors.end()) - errors.begin());
    double shift = double(best) - maxShift;
    if (best > 0 && best + 1 < errors.size()) {
        const double a = errors[best - 1], b = errors[best], c = errors[best + 1];
        const double curvature = a - 2.0 * b + c;
        if (curvature > 0.0)
            shift += 0.5 * (a - c) / curvature;
    }
    return shift;
}

int sourceLineOf(const Signal &signal, const uint8_t *decoded, int nearLine, int reach)
{
    const std::vector<double> row(decoded, decoded + kColumns);
    int best = nearLine;
    // The starting score of -2 lies below any correlation, so the first candidate line always sets
    // best. Ties keep the earlier line.
    double bestScore = -2.0;
    for (int line = std::max(0, nearLine - reach); line <= nearLine + reach; ++line) {
        const double score = correlation(row, signal.idealColumns(line));
        if (score > bestScore) {
            bestScore = score;
            best = line;
        }
    }
    return best;
}

int linesWhileLocked(const std::vector<int16_t> &samples, double sampleRate)
{
    int locked = 0;
    AptDecoder *decoder = nullptr;
    // The callback needs the decoder it is given to, so it reads it through a pointer that is set
    // once construction is done. It counts each emitted line while the decoder reports lock.
    AptDecoder counting([&locked, &decoder](const uint8_t *) { locked += decoder->locked() ? 1 : 0; });
    decoder = &counting;
    constexpr size_t kBlock = 4096;
    std::vector<float> block;
    for (size_t i = 0; i < samples.size(); i += kBlock) {
        block.clear();
        for (size_t j = i; j < std::min(samples.size(), i + kBlock); ++j)
            block.push_back(float(samples[j]) / 32768.0f);
        // Samples are scaled to about -1..1 and fed in blocks of 4096, the last block possibly
        // shorter.
        counting.process(block.data(), block.size(), sampleRate);
    }
    return locked;
}

double correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    // Pearson correlation over the shorter length. It returns 0 when either side is constant, and
    // also when the input is empty, since the loops then leave aa at 0.
    const size_t n = std::min(a.size(), b.size());
    double ma = 0.0, mb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

} // namespace aptsynth

namespace aptsynth {

namespace {

// The first two decoded rows are never compared. kSyncAndSpaceColumns truncates, so it counts only
// the columns before the first picture word.
constexpr int kSkippedLines = 2;
const int kSyncAndSpaceColumns = int(kPictureFirstWord / kWordsPerColumn);

double wholeLineCorrelation(const std::vector<uint8_t> &decoded, const std::vector<double> &ideal)
{
    return correlation(std::vector<double>(decoded.begin(), decoded.end()), ideal);
}

// Index of the source line that the first decoded line shows.
int firstSourceLine(const Signal &signal, const std::vector<std::vector<uint8_t>> &decoded)
{
    int best = 0;
    double bestScore = -1e9;
    // Tries source offsets 0 to 3 and sums the correlation of decoded rows 2 to 5 against ideal
    // line j + offset; the highest sum wins. With fewer than three rows every score is 0 and the
    // offset stays 0.
    for (int offset = 0; offset < 4; ++offset) {
        double score = 0.0;
        for (size_t j = kSkippedLines; j < std::min<size_t>(decoded.size(), kSkippedLines + 4); ++j)
            score += wholeLineCorrelation(decoded[j], signal.idealColumns(int(j) + offset));
        if (score > bestScore) {
            bestScore = score;
            best = offset;
        }
    }
    return best;
}

struct ComparedLine {
    // Refers into the caller's decoded rows, which must outlive it.
    const std::vector<uint8_t> &decoded;
    std::vector<double> ideal;
    int line;
};

void measureLevels(const std::vector<ComparedLine> &compared, Evaluation &result)
{
    // Least-squares fit of the decoded value (0..255) on the ideal value scaled to 0..255 over
    // every column of every compared line. The fit yields gain and offset; the counts give the
    // shares of pixels at exactly black or white, decoded and in the source.
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int black = 0, sourceBlack = 0, white = 0, sourceWhite = 0;
    for (const ComparedLine &l : compared)
        for (int c = 0; c < kColumns; ++c) {
            const double x = 255.0 * l.ideal[size_t(c)], y = l.decoded[size_t(c)];
            n += 1.0;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            black += y == 0.0;
            white += y == 255.0;
            sourceBlack += std::lround(x) <= 0;
            sourceWhite += std::lround(x) >= 255;
        }
    if (n == 0.0)
        return;
    result.blackShare = black / n;
    result.sourceBlackShare = sourceBlack / n;
    result.whiteShare = white / n;
    result.sourceWhiteShare = sourceWhite / n;
    const double variance = sxx - sx * sx / n;
    result.gain = variance > 0.0 ? (sxy - sx * sy / n) / variance : 0.0;
    result.offset = (sy - result.gain * sx) / n;
}

void measureWedges(const std::vector<ComparedLine> &compared, Evaluation &result)
{
    // Uses only channel A's telemetry columns and only wedges 0 to 8. Lines where line % 8 is 0 or
    // 7 are skipped. The fields in result.wedges and result.sourceWedges are accumulated into as
    // sums.
    const std::vector<int> columns = columnsWithin(kWordsPerChannel - kTelemetryWords, kWordsPerChannel);
    std::array<int, 9> counts{};
    for (const ComparedLine &l : compared) {
        const int wedge = Signal::wedgeOf(l.line);
        if (wedge > 8 || l.line % 8 == 0 || l.line % 8 == 7) // the wedge's middle lines only
            continue;
        for (int c : columns) {
            result.wedges[size_t(wedge)] += l.decoded[size_t(c)];
            result.sourceWedges[size_t(wedge)] += 255.0 * l.ideal[size_t(c)];
            ++counts[size_t(wedge)];
        }
    }
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (size_t w = 0; w < counts.size(); ++w)
        if (counts[w] > 0) {
            // Each sum becomes a mean in place, and the means feed a fit of decoded wedge levels
            // on source levels.
            const double x = result.sourceWedges[w] /= counts[w], y = result.wedges[w] /= counts[w];
            n += 1.0;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
    const double variance = sxx - sx * sx / n;
    // With fewer than two wedges seen, or equal source levels, wedgeGain and wedgeOffset stay as
    // they were.
    if (n < 2.0 || !(variance > 0.0))
        return;
    result.wedgeGain = (sxy - sx * sy / n) / variance;
    result.wedgeOffset = (sy - result.wedgeGain * sx) / n;
}

// The decoded detail projected on the source's, per unit of the overall gain.
struct DetailSum {
    // projected/source is the slope of decoded steps on source steps. Dividing by the overall gain
    // means 1.0 keeps detail as well as the mean level; steps at half size with gain 1 give 0.5.
    double projected = 0.0, source = 0.0;
    void add(double decodedStep, double sourceStep)
    {
        projected += decodedStep * sourceStep;
        source += sourceStep * sourceStep;
    }
    double kept(double gain) const { return source > 0.0 && gain != 0.0 ? projected / source / gain : 0.0; }
};

void measureDetail(const std::vector<ComparedLine> &compared, Evaluation &result)
{
    DetailSum along, across;
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<int> columns = pictureColumns(channel);
        for (size_t j = 0; j < compared.size(); ++j) {
            const ComparedLine &l = compared[j];
            for (size_t k = 0; k + 1 < columns.size(); ++k) {
                const size_t c = size_t(columns[k]), d = c + 1;
                // Along a line, the steps are between neighbouring picture columns.
                along.add(double(l.decoded[d]) - l.decoded[c], 255.0 * (l.ideal[d] - l.ideal[c]));
            }
            // Across lines, steps are taken only where the next compared line is the next source
            // line.
            if (j + 1 == compared.size() || compared[j + 1].line != l.line + 1)
                continue;
            const ComparedLine &below = compared[j + 1];
            for (int c : columns)
                across.add(double(below.decoded[size_t(c)]) - l.decoded[size_t(c)],
                           255.0 * (below.ideal[size_t(c)] - l.ideal[size_t(c)]));
        }
    }
    result.detailAlong = along.kept(result.gain);
    result.detailAcross = across.kept(result.gain);
}

void measureErrorCorrelation(const std::vector<ComparedLine> &compared, Evaluation &result)
{
    const auto error = [&result](const ComparedLine &l, size_t c) {
        // Residual after removing the fitted gain and offset, so this must run after
        // measureLevels. The residual is correlated with its right neighbour and with the next
        // line's, to show noise spread along or across lines.
        return l.decoded[c] - (result.gain * 255.0 * l.ideal[c] + result.offset);
    };
    std::vector<double> here, along, above, across;
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<int> columns = pictureColumns(channel);
        for (size_t j = 0; j < compared.size(); ++j) {
            const ComparedLine &l = compared[j];
            const bool next = j + 1 < compared.size() && compared[j + 1].line == l.line + 1;
            for (size_t k = 0; k + 1 < columns.size(); ++k) {
                const size_t c = size_t(columns[k]);
                here.push_back(error(l, c));
                along.push_back(error(l, c + 1));
                if (next) {
                    above.push_back(error(l, c));
                    across.push_back(error(compared[j + 1], c));
                }
            }
        }
    }
    result.errorCorrelationAlong = correlation(here, along);
    result.errorCorrelationAcross = correlation(above, across);
}

} // namespace

Evaluation evaluate(const Signal &signal, const std::vector<std::vector<uint8_t>> &decoded)
{
    Evaluation result;
    const int offset = firstSourceLine(signal, decoded);
    result.firstLine = offset;
    std::vector<ComparedLine> compared;
    for (size_t j = kSkippedLines; j < decoded.size(); ++j) {
        // Rows map to source lines by the offset found above, and comparison stops before the
        // source's last line.
        const int line = int(j) + offset;
        if (line >= signal.options().lines - 1)
            break;
        compared.push_back({decoded[j], signal.idealColumns(line), line});
    }
    std::vector<double> decodedPictures[2], sourcePictures[2];
    const std::vector<int> columns[2] = {pictureColumns(0), pictureColumns(1)};
    for (const ComparedLine &l : compared) {
        // Sync A and space A alone: the picture after them carries the
        // noise filter's work, which says nothing of where the sync landed.
        const double syncShift = lineShift(l.decoded.data(), l.ideal, 2, kSyncAndSpaceColumns);
        // The 12 columns left free at each end give the shift search room.
        const double wholeShift = lineShift(l.decoded.data(), l.ideal, 12, kColumns - 12);
        ++result.lines;
        // A line counts as aligned or placed when its shift is within one column.
        result.alignedLines += std::fabs(syncShift) <= 1.0 ? 1 : 0;
        result.placedLines += std::fabs(wholeShift) <= 1.0 ? 1 : 0;
        result.worstShift = std::max(result.worstShift, std::fabs(wholeShift));
        for (int channel = 0; channel < 2; ++channel)
            for (int c : columns[channel]) {
                decodedPictures[channel].push_back(l.decoded[size_t(c)]);
                sourcePictures[channel].push_back(l.ideal[size_t(c)]);
            }
    }
    result.correlationA = correlation(decodedPictures[0], sourcePictures[0]);
    result.correlationB = correlation(decodedPictures[1], sourcePictures[1]);
    measureLevels(compared, result);
    measureWedges(compared, result);
    measureDetail(compared, result);
    measureErrorCorrelation(compared, result);
    return result;
}

} // namespace aptsynth
