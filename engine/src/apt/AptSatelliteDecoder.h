// The APT decoder in the engine's satellite slot (fax type 2): turns each
// decoded 1810-column line into raw line bytes at the raw rate, so that the
// engine's painter, at the nominal slant, puts every APT line on one row.
#pragma once

#include "SatelliteLineDecoder.h"
#include "apt/AptDecoder.h"

#include <memory>

namespace apt {

class AptSatelliteDecoder : public dvd::SatelliteLineDecoder {
public:
    AptSatelliteDecoder();

    // The decoder itself, for the range reports.
    const std::shared_ptr<AptDecoder> &decoder() const { return decoder_; }

    void reset(double sampleRate) override;
    void process(const float *audio, size_t count, std::vector<uint8_t> &raw) override;
    void finish(std::vector<uint8_t> &raw) override;

private:
    void appendLine(const uint8_t *columns);

    std::shared_ptr<AptDecoder> decoder_;
    double sampleRate_ = 0.0;
    std::vector<uint8_t> *raw_ = nullptr;
    int64_t lineNumber_ = 0;
    int64_t rawIndex_ = 0;
};

} // namespace apt
