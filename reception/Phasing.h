#pragma once

#include "reception/FaxSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rv {

// The phasing state of the fax being received.
struct PhasingCounters {
    int64_t lastPhasedLine = 0;   // the last line examined
    int64_t phasedIndex = 0;      // phasing lines found
    int64_t pulsePositionSum = 0; // sum and count of their pulse positions
    int64_t pulsePositionCount = 0;
    std::vector<int64_t> syncCorrArray; // their pulse positions
    bool faxHasStarted = false;         // from a detected start until phasing is done
};

// Horizontal alignment of a new fax from its phasing lines: in each of lines
// 9 to 45 the 90-sample stretch with the largest sum (the phasing pulse) is
// found in the raw line buffer; lines that do not look like phasing lines are
// passed over (a transmission may send as few as 20 phasing lines, or none).
// The offset follows the running average of the pulse positions and is set
// from their median once line 46 arrives; without any phasing line it is kept.
class Phasing {
public:
    static constexpr int kLineSamples = 1810;
    static constexpr int kPulseSamples = 90;
    static constexpr int64_t kFirstPhasedLine = 9;
    static constexpr int64_t kLastPhasedLine = 45;
    // Phasing samples the raw stream with the same stretch the engine is sent.
    static constexpr double kRowSlantScale = FaxSettings::kEngineSlantScale;
    static constexpr double kOffsetScale = 1.0149;
    static constexpr int64_t kOffsetLead = 92;

    // Line `line` - 2 of the raw stream stretched by `slant`, as 1810
    // samples; nothing when any of its samples would lie outside the buffer
    // (a damaged or extreme slant), so that no byte outside it is read.
    static std::optional<std::vector<uint8_t>> sampleRow(const uint8_t *raw, int64_t rawSize, int64_t line,
                                                         double slant);
    // First sample of the 90-sample window (wrapping past the row's end) with
    // the largest sum; on equal sums the earliest position wins.
    static int64_t pulsePosition(const std::vector<uint8_t> &row);
    // Whether the row is a phasing line with its pulse at `position`: the
    // pulse window stands out from the line's ground by a quarter of the grey
    // range, is bright over most of its width, and the line beyond it (and a
    // margin for a slightly wider pulse) is flat. Picture lines, which follow
    // a short phasing, fail this, as do rows of noise.
    static bool looksLikePhasingLine(const std::vector<uint8_t> &row, int64_t position);
    // The offset the engine takes for a pulse position.
    static int64_t offsetForPosition(int64_t position);
    // Distance of a position from the nearer line end, in half lines.
    static double medianKey(int64_t position);

    // The median of the positions by their distance from the nearer line end
    // (the lower middle one for an even count), 0 when there are none. The
    // positions are left sorted by that distance.
    template <class Positions> static int64_t medianPosition(Positions &positions);

    // Examines the lines counted since the last call. `state` carries the
    // phasing counters (as PhasingCounters); `applyCorrection` takes each new
    // pulse position.
    template <class State>
    static void check(State &state, int64_t lineCount, const uint8_t *raw, int64_t rawSize, double slant,
                      const std::function<void(int64_t)> &applyCorrection);

    // Arms phasing for a newly started fax.
    template <class State> static void reset(State &state);

    // True while counted lines still wait to be phased. A recording decodes
    // far faster than the window polls, so a whole fax can be finished
    // before its phasing lines have been examined; its save waits until
    // phasing is done (a fax that ends before the last phasing line is saved
    // once its lines have been looked at).
    template <class State> static bool pending(const State &state, int64_t lineCount);
};

template <class Positions> int64_t Phasing::medianPosition(Positions &positions)
{
    if (positions.empty())
        return 0;
    std::stable_sort(positions.begin(), positions.end(),
                     [](int64_t a, int64_t b) { return medianKey(a) < medianKey(b); });
    const size_t middle = (size_t(positions.size()) - 1) / 2;
    return positions[middle];
}

template <class State>
void Phasing::check(State &state, int64_t lineCount, const uint8_t *raw, int64_t rawSize, double slant,
                    const std::function<void(int64_t)> &applyCorrection)
{
    while (state.lastPhasedLine < lineCount) {
        const int64_t line = ++state.lastPhasedLine;
        if (line < kFirstPhasedLine)
            return;
        if (line > kLastPhasedLine) {
            state.faxHasStarted = false;
            if (state.syncCorrArray.empty())
                return; // no phasing lines: the offset is kept
            applyCorrection(medianPosition(state.syncCorrArray));
            return;
        }
        const auto row = sampleRow(raw, rawSize, line, slant);
        if (!row)
            continue; // a line the slant puts outside the raw buffer is skipped
        const int64_t position = pulsePosition(*row);
        if (!looksLikePhasingLine(*row, position))
            continue;
        state.syncCorrArray.push_back(position);
        state.pulsePositionSum += position;
        state.pulsePositionCount += 1;
        applyCorrection(int64_t(std::trunc(double(state.pulsePositionSum) / double(state.pulsePositionCount))));
        state.phasedIndex += 1;
    }
}

template <class State> bool Phasing::pending(const State &state, int64_t lineCount)
{
    return state.faxHasStarted && state.lastPhasedLine < std::min(lineCount, kLastPhasedLine + 1);
}

template <class State> void Phasing::reset(State &state)
{
    state.pulsePositionSum = 0;
    state.pulsePositionCount = 0;
    state.syncCorrArray.clear();
    state.phasedIndex = 0;
    state.lastPhasedLine = 0;
    state.faxHasStarted = true;
}

} // namespace rv
