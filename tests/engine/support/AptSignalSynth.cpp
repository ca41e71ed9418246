#include "AptSignalSynth.h"

#include "apt/AptFormat.h"

#include <algorithm>
#include <random>

namespace aptsynth {

using namespace apt;

namespace {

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

double channelWord(int line, int index, bool channelB, bool blankSync)
{
    if (index < kSyncWords) {
        if (blankSync && !channelB)
            return 0.5;
        return (channelB ? kSyncB : kSyncA)[size_t(index)];
    }
    index -= kSyncWords;
    if (index < kSpaceWords)
        return (line % 120) < 2 ? 1.0 : 0.0; // minute markers
    index -= kSpaceWords;
    if (index < kPictureWords)
        return channelB ? pictureB(line, index) : pictureA(line, index);
    const int wedge = (line / 8) % 16;
    return wedge < 8 ? (wedge + 1) / 8.0 : (wedge == 8 ? 0.0 : 0.4 + 0.02 * wedge);
}

} // namespace

Signal::Signal(Options options) : options_(std::move(options)) { }

double Signal::word(int line, int index) const
{
    const bool blank = line >= options_.blankSyncFirst && line <= options_.blankSyncLast;
    const bool channelB = index >= kWordsPerChannel;
    return channelWord(line, channelB ? index - kWordsPerChannel : index, channelB, blank);
}

double Signal::videoAt(double wordPosition) const
{
    // Words are held for their length with a short linear edge between them.
    const double p = std::max(0.0, wordPosition);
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
    const double trueRate = o.sampleRate * (1.0 + o.clockErrorPpm * 1e-6);
    const double seconds = (o.lines * double(kWordsPerLine) - o.startWord) / kWordRate;
    const size_t count = size_t(seconds * trueRate);
    const double range0 = o.rangeKm ? o.rangeKm(0.0) : 0.0;
    std::vector<float> out(count);
    double power = 0.0;
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / trueRate;
        const double travel = o.rangeKm ? (o.rangeKm(t) - range0) / kLightKmPerSecond : 0.0;
        const double video = videoAt((t - travel) * kWordRate + o.startWord);
        const double amplitude = 0.13 + 0.87 * video;
        const double s = amplitude * std::sin(2.0 * M_PI * (kSubcarrierHz + o.subcarrierOffsetHz) * t);
        out[n] = float(0.5 * s);
        power += double(out[n]) * out[n];
    }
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
    const int firstWord = channel * kWordsPerChannel + kPictureFirstWord;
    const int endWord = firstWord + kPictureWords;
    std::vector<int> columns;
    for (int c = 0; c < kColumns; ++c)
        if (c * kWordsPerColumn >= firstWord && (c + 1) * kWordsPerColumn <= endWord)
            columns.push_back(c);
    return columns;
}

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

double correlation(const std::vector<double> &a, const std::vector<double> &b)
{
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

constexpr int kSkippedLines = 2;

double wholeLineCorrelation(const std::vector<uint8_t> &decoded, const std::vector<double> &ideal)
{
    return correlation(std::vector<double>(decoded.begin(), decoded.end()), ideal);
}

// Index of the source line that the first decoded line shows.
int firstSourceLine(const Signal &signal, const std::vector<std::vector<uint8_t>> &decoded)
{
    int best = 0;
    double bestScore = -1e9;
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

} // namespace

Evaluation evaluate(const Signal &signal, const std::vector<std::vector<uint8_t>> &decoded)
{
    Evaluation result;
    const int offset = firstSourceLine(signal, decoded);
    std::vector<double> decodedPictures[2], sourcePictures[2];
    const std::vector<int> columns[2] = {pictureColumns(0), pictureColumns(1)};
    for (size_t j = kSkippedLines; j < decoded.size(); ++j) {
        const int line = int(j) + offset;
        if (line >= signal.options().lines - 1)
            break;
        const std::vector<double> ideal = signal.idealColumns(line);
        const double syncShift = lineShift(decoded[j].data(), ideal, 2, 120);
        const double wholeShift = lineShift(decoded[j].data(), ideal, 12, kColumns - 12);
        ++result.lines;
        result.alignedLines += std::fabs(syncShift) <= 1.0 ? 1 : 0;
        result.placedLines += std::fabs(wholeShift) <= 1.0 ? 1 : 0;
        result.worstShift = std::max(result.worstShift, std::fabs(wholeShift));
        for (int channel = 0; channel < 2; ++channel)
            for (int c : columns[channel]) {
                decodedPictures[channel].push_back(decoded[j][size_t(c)]);
                sourcePictures[channel].push_back(ideal[size_t(c)]);
            }
    }
    result.correlationA = correlation(decodedPictures[0], sourcePictures[0]);
    result.correlationB = correlation(decodedPictures[1], sourcePictures[1]);
    return result;
}

} // namespace aptsynth
