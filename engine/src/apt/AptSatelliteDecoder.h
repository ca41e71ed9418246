// The APT decoder in the engine's satellite slot (fax type 2): hands each
// decoded 1810-column line to the fax decoder, which puts every APT line on
// one row.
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
    void process(const float *audio, size_t count, std::vector<uint8_t> &lines) override;
    void finish(std::vector<uint8_t> &lines) override;

private:
    std::shared_ptr<AptDecoder> decoder_;
    double sampleRate_ = 0.0;
    std::vector<uint8_t> *lines_ = nullptr;
};

} // namespace apt
