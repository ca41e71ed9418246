// Paints over the luminance that static crashes spoiled (the samples the
// impulse blanker's gaps reach, as the demodulator marks them) with what the
// picture shows a line or two before at the same place. A fax picture is much
// the same from one line to the next (a chart's lines run down the page as
// often as across it), where the signal in a gap is no guide at all: whatever
// grey the demodulator held across it would streak the row.
//
// The line before stands in, unless one further back matches the samples
// on both sides of the mark better: a thin line across the page (a
// graticule line, a stroke of text) is not carried into the row below it,
// and the edge of a letter beside the mark does not choose a line.
//
// The samples are taken over once the picture's blocks have done with them
// (the trellis's late decisions in) as far as the samples just after the
// mark, before they become raw samples, each once. Where nothing was marked,
// nothing is touched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ImpulseBlanker.h"
#include "LineLag.h"

namespace dvd {

class CrashConcealer {
public:
    // Lines before a mark that may stand in for it.
    static constexpr int kLinesBack = 3;
    // Samples either side of a mark that choose the line.
    static constexpr int kFlank = 6;

    // Stream samples [span.begin, span.end) are spoiled.
    void mark(ImpulseBlanker::Span span);

    // In the stream's samples from index `first` on (`size` of them, the
    // picture's blocks done with them), takes over the marked samples before
    // `upTo` not taken over yet: each becomes the luminance a line or a few
    // (`lineSamples` each) before, where that is held, and is no longer the
    // plain discriminator.
    void conceal(float *luminance, uint8_t *plain, int64_t first, size_t size, int64_t upTo, double lineSamples);
    // The samples the last conceal() took over, in order.
    const std::vector<ImpulseBlanker::Span> &concealed() const { return concealed_; }

    // Samples beyond the marked ones that conceal() needs, of the marks not
    // yet taken over (0 without any): the picture is held back that much more.
    size_t reachAhead() const;

    // Forgets the marks before stream index `index` (samples no longer held).
    void forgetBefore(int64_t index);
    // Forgets the marks (the stream begins afresh).
    void clear();

private:
    struct Mark {
        ImpulseBlanker::Span span;
        int linesBack = 0; // the line that stands in for it, once chosen (0: none held)
    };

    // The line that stands in for the samples of `span`, 0 if none is held.
    int standIn(const float *luminance, int64_t first, int64_t end, ImpulseBlanker::Span span) const;
    // How far the line `linesBack` before differs from the samples [from, to).
    float mismatch(const float *luminance, int64_t first, int linesBack, int64_t from, int64_t to) const;

    std::vector<Mark> marks_; // in order, apart
    std::vector<ImpulseBlanker::Span> concealed_;
    int64_t concealedUntil_ = 0; // stream index: marked samples before it are done
    double lineSamples_ = 0.0;
    std::array<LineLag, kLinesBack> linesBefore_; // one, two, ... lines back
};

} // namespace dvd
