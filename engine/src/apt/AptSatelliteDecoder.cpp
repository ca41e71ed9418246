/*
 * Adapts AptDecoder to the satellite slot: the caller's lines vector is lent to the decoder's line
 * callback only for the length of each process or finish call.
 */
#include "AptSatelliteDecoder.h"

#include "EngineConstants.h"

namespace apt {

AptSatelliteDecoder::AptSatelliteDecoder()
    : decoder_(std::make_shared<AptDecoder>([this](const uint8_t *columns) {
          // Lines the decoder gives outside process or finish are dropped.
          if (lines_)
              lines_->insert(lines_->end(), columns, columns + dvd::kColumns);
      }))
{
}

void AptSatelliteDecoder::reset(double sampleRate)
{
    sampleRate_ = sampleRate;
    decoder_->reset();
}

void AptSatelliteDecoder::process(const float *audio, size_t count, std::vector<uint8_t> &lines)
{
    lines_ = &lines;
    decoder_->process(audio, count, sampleRate_);
    lines_ = nullptr;
}

void AptSatelliteDecoder::finish(std::vector<uint8_t> &lines)
{
    lines_ = &lines;
    decoder_->finish();
    lines_ = nullptr;
}

} // namespace apt
