#include "EngineSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "divedovodorodo.h"

namespace faxsynth {

namespace {

constexpr int kPulseWindow = 90;
constexpr int kColumnSearch = 4; // columns tried either side of the phasing pulse
constexpr auto kPoll = std::chrono::milliseconds(2);
// The smoothing a fresh engine has (one tap: the luminance as it comes),
// which a session restores.
constexpr int64_t kSmoothingLength = 1;
constexpr double kSmoothingDecay = 1.0;

int pulsePosition(const uint8_t *row)
{
    int sum = 0;
    for (int i = 0; i < kPulseWindow; ++i)
        sum += row[i];
    int best = sum, position = 0;
    for (int k = 1; k < EngineSession::kColumns; ++k) {
        int entering = k + kPulseWindow - 1;
        sum += row[entering % EngineSession::kColumns] - row[k - 1];
        if (sum > best) {
            best = sum;
            position = k;
        }
    }
    return position;
}

struct Blocks {
    std::vector<uint8_t> raw = std::vector<uint8_t>(DVD_RAW_BYTES, 0);
    std::vector<uint8_t> bitmap =
        std::vector<uint8_t>(static_cast<size_t>(EngineSession::kColumns) * EngineSession::kRows * 4, 0);
};

// The engine writes the blocks it was given until QuitFaxStuff has returned,
// and a test process seldom quits it: the blocks live as long as the process,
// so a test that ends early (an assertion failing while a recording decodes)
// leaves the engine's threads writing into memory that is still there.
Blocks &processBlocks()
{
    static Blocks *blocks = new Blocks;
    return *blocks;
}

// Counts a picture begun since the last poll, and whether a start signal began it.
void countStart(DecodeResult &result)
{
    char begunBy[DVD_TEXT_BLOCK] = {};
    if (GetFaxStartTime(begunBy) == 0)
        return;
    ++result.starts;
    result.startSignals += std::strcmp(begunBy, "start signal") == 0 ? 1 : 0;
}

} // namespace

EngineSession::EngineSession() : raw_(processBlocks().raw), bitmap_(processBlocks().bitmap)
{
    std::fill(raw_.begin(), raw_.end(), 0);
    std::fill(bitmap_.begin(), bitmap_.end(), 0);
    CreateFaxBackgroundThread(raw_.data());
    SetFaxBitmap(bitmap_.data(), kColumns * 4, 4);
    configure(1.01519, 120);
    SetFaxFilterValues(kSmoothingLength, kSmoothingDecay);
    // What an earlier session left unread (its start and finished times, the
    // input level), the program's status tick would have taken long ago.
    std::vector<char> unused(DVD_TEXT_BLOCK);
    GetFaxStartTime(unused.data());
    GetFaxSavedReadyTime(unused.data());
    GetCurrentInputVolume();
}

EngineSession::~EngineSession()
{
    StopFaxDecodeBlock(); // a recording still decoding is no business of the next session
}

void EngineSession::configure(double slant, int lpm, bool autoMode, int64_t offset)
{
    SetFaxSettings(offset, 0, 0, autoMode ? 1 : 0, 0, slant);
    SetLPM(lpm);
}

ReceivedFax EngineSession::snapshot(int64_t lines) const
{
    ReceivedFax fax;
    fax.lineCount = std::clamp<int64_t>(lines, 0, kRows);
    fax.grey.resize(static_cast<size_t>(fax.lineCount) * kColumns);
    for (size_t i = 0; i < fax.grey.size(); ++i)
        fax.grey[i] = bitmap_[i * 4];
    return fax;
}

DecodeResult EngineSession::decode(const std::vector<int16_t> &samples, int sampleRate, double stallSeconds,
                                   const std::function<void()> &onPoll, size_t blockSamples)
{
    DecodeResult result;
    char block[DVD_TEXT_BLOCK];
    const auto began = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    EngineStallWatch watch(stallSeconds);
    std::jthread feeder;
    if (blockSamples == 0) {
        if (FaxDecodeBlock(static_cast<int64_t>(samples.size()), samples.data(), 0, sampleRate) != 0)
            return result;
    } else {
        if (StartFaxDecodeBlocks(static_cast<int64_t>(samples.size()), 0, sampleRate) != 0)
            return result;
        feeder = std::jthread([&samples, blockSamples](std::stop_token stop) {
            for (size_t at = 0; at < samples.size() && !stop.stop_requested();) {
                const size_t count = std::min(blockSamples, samples.size() - at);
                const int64_t taken = FaxDecodeNextBlock(static_cast<int64_t>(count), samples.data() + at);
                if (taken < 0)
                    return;
                if (taken == 0)
                    at += count;
                else
                    std::this_thread::sleep_for(kPoll);
            }
        });
    }
    while (watch.moving(static_cast<int64_t>(result.messages.size() + result.finished.size()) + result.starts)) {
        std::this_thread::sleep_for(kPoll);
        GetFaxMessage(block);
        if (result.messages.empty() || result.messages.back() != block)
            result.messages.emplace_back(block);
        double progress = StillDecodingFaxBlock();
        // The rows are counted once the finished time is read: the last of
        // them may be written just before the fax is finished, and the
        // recording waits for this poll before it paints anything else.
        if (GetFaxSavedReadyTime(block) != 0)
            result.finished.push_back(snapshot(GetFaxLineCount()));
        countStart(result);
        // After the reads: a start is readable before its picture's first
        // row, so whatever the hook sees of a picture, its start is counted.
        if (onPoll)
            onPoll();
        if (progress == 0.0) {
            result.completed = true;
            break;
        }
    }
    result.wallSeconds = elapsed();
    if (!result.completed)
        StopFaxDecodeBlock();
    // a finished time latched by the last samples
    if (GetFaxSavedReadyTime(block) != 0)
        result.finished.push_back(snapshot(GetFaxLineCount()));
    countStart(result);
    return result;
}

bool EngineStallWatch::moving(int64_t counted)
{
    const double progress = StillDecodingFaxBlock();
    const int64_t lines = GetFaxLineCount();
    const auto now = std::chrono::steady_clock::now();
    if (progress != progress_ || lines != lines_ || counted != counted_)
        lastNews_ = now;
    progress_ = progress;
    lines_ = lines;
    counted_ = counted;
    return std::chrono::duration<double>(now - lastNews_).count() < stallSeconds_;
}

bool whileEngineMoves(const std::function<bool()> &condition, double stallSeconds)
{
    EngineStallWatch watch(stallSeconds);
    while (!condition()) {
        if (!watch.moving())
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

void stormSettings(const std::atomic<bool> &storming, std::atomic<int64_t> &rounds)
{
    for (int64_t i = 0; storming; ++i, ++rounds) {
        SetFaxSettings(i % 50, 0, i & 1, 1, 1, 1.0 + static_cast<double>(i % 100) * 1e-4);
        SetLPM(120);
        SetFaxFilterValues(1 + i % 24, 0.03);
        DoFaxStop(); // ignored in free run, but queued like any command
    }
}

std::vector<uint8_t> alignedPicture(const ReceivedFax &fax, const Alignment &alignment, int width, int height)
{
    // Received grey at a column counted from the pulse (lines wrap into the
    // next row), or white off the rows.
    auto greyAt = [&](int row, int64_t column) -> int {
        column += EngineSession::kColumns; // pulse columns may lie just before 0
        const int64_t received = alignment.firstPictureRow + row + column / EngineSession::kColumns - 1;
        if (received < 0 || received >= fax.lineCount)
            return 255;
        return fax.grey[static_cast<size_t>(received) * EngineSession::kColumns +
                        static_cast<size_t>(column % EngineSession::kColumns)];
    };
    // A pixel is the mean of the columns it covers, each by its share: an
    // IOC 288 picture's spans two, and one column of the two alone lies half
    // a column off its centre and would rate a picture placed half a column
    // off best; a picture 1809 elements wide shares some columns between two.
    constexpr double kColumns = EngineSession::kColumns;
    std::vector<uint8_t> out(static_cast<size_t>(width) * height, 255);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            const double from = alignment.pulseColumn + x * kColumns / width;
            const double to = alignment.pulseColumn + (x + 1) * kColumns / width;
            double sum = 0.0;
            for (auto column = static_cast<int64_t>(std::floor(from)); column < to; ++column) {
                const double share =
                    std::min(to, static_cast<double>(column + 1)) - std::max(from, static_cast<double>(column));
                sum += share * greyAt(r, column);
            }
            out[static_cast<size_t>(r) * width + x] = static_cast<uint8_t>(std::lround(sum / (to - from)));
        }
    return out;
}

Alignment alignWithSource(const ReceivedFax &fax, const Picture &source, int phasingLines)
{
    Alignment best;
    if (fax.lineCount < 45)
        return best;
    std::vector<int> positions;
    for (int row = 10; row < std::min(phasingLines - 5, 40); ++row)
        positions.push_back(pulsePosition(fax.grey.data() + static_cast<size_t>(row) * EngineSession::kColumns));
    std::nth_element(positions.begin(), positions.begin() + positions.size() / 2, positions.end());
    int pulse = positions[positions.size() / 2];
    for (int rowShift = -2; rowShift <= 2; ++rowShift)
        for (int columnShift = -kColumnSearch; columnShift <= kColumnSearch; ++columnShift) {
            Alignment candidate;
            candidate.pulseColumn = pulse + columnShift;
            candidate.firstPictureRow = phasingLines + rowShift;
            std::vector<uint8_t> picture = alignedPicture(fax, candidate, source.width, source.height);
            candidate.correlation = correlation(picture, source.grey);
            candidate.meanAbsoluteError = meanAbsoluteError(picture, source.grey);
            if (candidate.correlation > best.correlation)
                best = candidate;
        }
    return best;
}

double columnOffset(const ReceivedFax &fax, const Picture &source, int firstPictureRow, int reach)
{
    auto score = [&](int shift) {
        Alignment candidate;
        candidate.pulseColumn = shift;
        candidate.firstPictureRow = firstPictureRow;
        return correlation(alignedPicture(fax, candidate, source.width, source.height), source.grey);
    };
    // A wide reach is searched every few columns first, then column by
    // column around the best of those.
    const int step = reach > 150 ? 3 : 1;
    int best = 0;
    double bestScore = -2.0;
    auto tryShift = [&](int shift) {
        const double s = score(shift);
        if (s > bestScore) {
            bestScore = s;
            best = shift;
        }
    };
    for (int shift = -reach; shift <= reach; shift += step)
        tryShift(shift);
    const int coarse = best;
    for (int shift = coarse - step + 1; shift < coarse + step; ++shift)
        tryShift(shift);
    double offset = best;
    if (best > -reach && best < reach) {
        const double l = score(best - 1), c = bestScore, r = score(best + 1);
        if (l - 2 * c + r < 0.0)
            offset += 0.5 * (l - r) / (l - 2 * c + r);
    }
    return offset;
}

namespace {

// Each row averaged over `radius` pixels either side.
void blurRows(std::vector<uint8_t> &grey, int width, int radius)
{
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (size_t first = 0; first + static_cast<size_t>(width) <= grey.size(); first += static_cast<size_t>(width)) {
        for (int x = 0; x < width; ++x) {
            int sum = 0, count = 0;
            for (int k = std::max(0, x - radius); k <= std::min(width - 1, x + radius); ++k, ++count)
                sum += grey[first + static_cast<size_t>(k)];
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(sum / count);
        }
        std::copy(row.begin(), row.end(), grey.begin() + static_cast<std::ptrdiff_t>(first));
    }
}

} // namespace

double leftEdge(ReceivedFax fax, Picture source, int firstPictureRow)
{
    constexpr int kBlur = 6;
    blurRows(fax.grey, EngineSession::kColumns, kBlur);
    blurRows(source.grey, source.width, kBlur);
    return columnOffset(fax, source, firstPictureRow, EngineSession::kColumns / 2);
}

namespace {

double bandShift(const std::vector<uint8_t> &aligned, const Picture &source, int firstRow, int rows)
{
    constexpr int kMaxShift = 40;
    std::vector<double> scores;
    for (int shift = -kMaxShift; shift <= kMaxShift; ++shift) {
        double sum = 0.0;
        for (int y = firstRow; y < firstRow + rows; ++y)
            for (int x = kMaxShift; x < source.width - kMaxShift; ++x) {
                double a = aligned[static_cast<size_t>(y) * source.width + x + shift] - 128.0;
                double b = source.at(x, y) - 128.0;
                sum += a * b;
            }
        scores.push_back(sum);
    }
    auto peak = static_cast<int>(std::max_element(scores.begin(), scores.end()) - scores.begin());
    double offset = 0.0;
    if (peak > 0 && peak + 1 < static_cast<int>(scores.size())) {
        double l = scores[peak - 1], c = scores[peak], r = scores[peak + 1];
        double denominator = l - 2 * c + r;
        if (denominator != 0.0)
            offset = 0.5 * (l - r) / denominator;
    }
    return peak - kMaxShift + offset;
}

} // namespace

double measureDrift(const std::vector<uint8_t> &aligned, const Picture &source, int bandRows)
{
    int top = source.height / 8; // below the grey wedge
    int bottom = source.height - bandRows;
    return bandShift(aligned, source, bottom, bandRows) - bandShift(aligned, source, top, bandRows);
}

} // namespace faxsynth
