/*
 * Measures a received picture against its source and against what the ideal-timing demodulator
 * makes of the same audio. againstIdeal first finds the received row where the picture begins, and
 * every later measurement reads the fax from that row. It then takes the column offset of the
 * whole picture and of its first and last fifths. It also builds an ideal fax on the bitmap's
 * kColumns columns and pairs the two faxes' thin-line depths by index, since thinLineDepths visits
 * the same source elements in the same order for each.
 */
#include "IdealComparison.h"

#include <algorithm>

namespace faxsynth {

namespace {

constexpr int kColumns = EngineSession::kColumns;
// slantForLine scales this by lineSeconds * lpm / 60, the line's length as a share of 60 / lpm: at
// 120 lpm a line of 0.5 s gives 1.01519 itself, and one of 5512 / 11025 s gives about 1.015098.
constexpr double kNominalRawPerColumn = 1.01519; // at lines of exactly 60 / lpm seconds
constexpr int kThinContrast = 128;
// A picture's first row lies this close to the received picture's first
// (its phasing lines before it), and where the engine put it this close to
// where it was sent, in columns.
constexpr int kRowsBeforePicture = 80;
constexpr int kOffsetReach = 20;

// True when the element differs from its left neighbour by at least kThinContrast, both neighbours
// are equal, and the rows above and below repeat all three values exactly; a 200 grey line on 255
// fails (55 < 128). It reads one element beyond x and y each way, so callers keep off the borders.
bool thinLineElement(const Picture &source, int x, int y)
{
    const int line = source.at(x, y), beside = source.at(x - 1, y);
    if (std::abs(line - beside) < kThinContrast || source.at(x + 1, y) != beside)
        return false;
    for (int other : {y - 1, y + 1})
        if (source.at(x, other) != line || source.at(x - 1, other) != beside || source.at(x + 1, other) != beside)
            return false;
    return true;
}

int firstPictureRow(const ReceivedFax &fax, const Picture &source)
{
    int best = 0;
    double bestCorrelation = -2.0;
    // Rows 0 to the surplus of received lines over picture rows, capped at 80: 500 lines and a
    // picture of 400 try 0 to 80, 450 lines try 0 to 50, and a fax no longer than the picture
    // tries row 0 alone. The strict > below keeps the earliest row on a tie.
    const auto last = std::min<int64_t>(kRowsBeforePicture, std::max<int64_t>(0, fax.lineCount - source.height));
    for (int row = 0; row <= last; ++row) {
        Alignment candidate;
        candidate.firstPictureRow = row;
        const double c = correlation(alignedPicture(fax, candidate, source.width, source.height), source.grey);
        if (c > bestCorrelation) {
            bestCorrelation = c;
            best = row;
        }
    }
    return best;
}

// How far rows [first, first + count) of the picture lie from where they
// were sent.
double bandColumnOffset(const ReceivedFax &fax, const Picture &source, int firstPictureRow, int first, int count)
{
    // A picture of just those rows, placed at firstPictureRow + first in the fax, so the offset
    // comes from those rows alone.
    Picture band;
    band.width = source.width;
    band.height = count;
    band.grey.assign(source.grey.begin() + static_cast<std::ptrdiff_t>(first) * source.width,
                     source.grey.begin() + static_cast<std::ptrdiff_t>(first + count) * source.width);
    return columnOffset(fax, band, firstPictureRow + first, kOffsetReach);
}

} // namespace

double slantForLine(double lineSeconds, int lpm)
{
    return kNominalRawPerColumn * lineSeconds * lpm / 60.0;
}

std::vector<double> thinLineDepths(const ReceivedFax &fax, int firstPictureRow, const Picture &source)
{
    std::vector<double> depths;
    // Rows falling outside the received lines are skipped, so the fax can yield fewer depths than
    // the source has thin elements.
    for (int y = 1; y + 1 < source.height; ++y) {
        const int64_t row = firstPictureRow + y;
        if (row < 0 || row >= fax.lineCount)
            continue;
        const uint8_t *received = fax.grey.data() + static_cast<size_t>(row) * kColumns;
        for (int x = 1; x + 1 < source.width; ++x) {
            if (!thinLineElement(source, x, y))
                continue;
            const double beside = source.at(x - 1, y), apart = source.at(x, y) - beside;
            // The bitmap columns source element x covers, widened by one each side: at a width of
            // 1809, element 1000 spans 1000.55 to 1001.55, so columns 999 to 1002 are read.
            const auto from = static_cast<int>(std::floor(static_cast<double>(x) * kColumns / source.width)) - 1;
            const auto to = static_cast<int>(std::ceil(static_cast<double>(x + 1) * kColumns / source.width));
            double depth = -1.0;
            for (int column = std::max(0, from); column <= std::min(kColumns - 1, to); ++column)
                depth = std::max(depth, (received[column] - beside) / apart);
            depths.push_back(depth);
        }
    }
    return depths;
}

AgainstIdeal againstIdeal(const ReceivedFax &fax, const Picture &source, const IdealTimingDemodulator &demodulator,
                          const LineTiming &timing)
{
    AgainstIdeal measured;
    measured.firstPictureRow = firstPictureRow(fax, source);
    Alignment sent;
    sent.firstPictureRow = measured.firstPictureRow;
    measured.correlation = correlation(alignedPicture(fax, sent, source.width, source.height), source.grey);
    measured.columnOffset = columnOffset(fax, source, measured.firstPictureRow, kOffsetReach);
    // A fifth of the rows, at least one: 400 rows give bands 0 to 79 and 320 to 399.
    const int band = std::max(1, source.height / 5);
    measured.topColumnOffset = bandColumnOffset(fax, source, measured.firstPictureRow, 0, band);
    measured.bottomColumnOffset = bandColumnOffset(fax, source, measured.firstPictureRow, source.height - band, band);
    ReceivedFax ideal;
    ideal.lineCount = source.height;
    ideal.grey = demodulator.picture(timing, kColumns, source.height);
    measured.ideal = correlation(alignedPicture(ideal, Alignment{}, source.width, source.height), source.grey);
    measured.idealAtSourceWidth = correlation(demodulator.picture(timing, source.width, source.height), source.grey);
    const std::vector<double> depths = thinLineDepths(fax, measured.firstPictureRow, source);
    const std::vector<double> idealDepths = thinLineDepths(ideal, 0, source);
    measured.thinElements = static_cast<int>(depths.size());
    for (size_t i = 0; i < depths.size(); ++i)
        measured.faintThinElements += depths[i] < 0.5 * idealDepths[i] ? 1 : 0;
    if (!depths.empty())
        measured.leastThinDepth = *std::min_element(depths.begin(), depths.end());
    return measured;
}

} // namespace faxsynth
