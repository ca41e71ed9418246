#include "AptSatelliteDecoder.h"

#include "EngineConstants.h"

#include <algorithm>
#include <cmath>

namespace apt {

AptSatelliteDecoder::AptSatelliteDecoder()
    : decoder_(std::make_shared<AptDecoder>([this](const uint8_t *columns) { appendLine(columns); }))
{
}

void AptSatelliteDecoder::reset(double sampleRate)
{
    sampleRate_ = sampleRate;
    decoder_->reset();
    lineNumber_ = rawIndex_ = 0;
}

void AptSatelliteDecoder::process(const float *audio, size_t count, std::vector<uint8_t> &raw)
{
    raw_ = &raw;
    decoder_->process(audio, count, sampleRate_);
    raw_ = nullptr;
}

void AptSatelliteDecoder::finish(std::vector<uint8_t> &raw)
{
    raw_ = &raw;
    decoder_->finish();
    raw_ = nullptr;
    lineNumber_ = rawIndex_ = 0;
}

void AptSatelliteDecoder::appendLine(const uint8_t *columns)
{
    // The painter shows raw byte trunc(slant * (row * 1810 + column)) at a
    // column; at the nominal slant that byte stands for column ceil(index / slant).
    const int64_t lineStart = lineNumber_ * kColumns;
    for (;; ++rawIndex_) {
        const int64_t column = int64_t(std::ceil(double(rawIndex_) / dvd::kRawPerColumn - 1e-9)) - lineStart;
        if (column >= kColumns)
            break;
        if (raw_)
            raw_->push_back(columns[std::clamp<int64_t>(column, 0, kColumns - 1)]);
    }
    ++lineNumber_;
}

} // namespace apt
