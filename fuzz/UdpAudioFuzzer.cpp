// The engine's UDP audio stream: datagrams of any size and content from two
// senders at any arrival times (late, early, bursts, long pauses), stream
// choices and rate changes between them. What reaches the decoder is
// full-scale samples at the rate chosen last.
#include "audio/UdpAudioListener.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <netinet/in.h>

#include <cstdlib>
#include <vector>

namespace {
constexpr size_t kLargestDatagram = 65536;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    double rate = 48000.0;
    audio::UdpAudioListener listener(
        [&](const float *samples, size_t count, double sampleRate) {
            for (size_t i = 0; i < count; ++i)
                if (!(samples[i] >= -1.0f && samples[i] < 1.0f))
                    std::abort();
            if (sampleRate != rate)
                std::abort();
        },
        [](const std::string &) {}, [] { return 0.0; });
    sockaddr_in senders[2] = {};
    for (int i = 0; i < 2; ++i) {
        senders[i].sin_family = AF_INET;
        senders[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        senders[i].sin_port = htons(uint16_t(40000 + i));
    }
    std::vector<uint8_t> datagram;
    double now = 1000.0;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            rate = double(input.ConsumeIntegralInRange(2000, 384000));
            listener.selectStream(rate);
            break;
        case 1:
            listener.deselect();
            break;
        case 2: {
            // Sizes are mostly small; now and then as large as a datagram gets, or larger.
            size_t length = input.ConsumeIntegralInRange<size_t>(0, 3000);
            if (input.ConsumeBool())
                length = input.ConsumeIntegralInRange<size_t>(0, kLargestDatagram + 2);
            datagram.resize(length);
            const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(std::min<size_t>(length, 64));
            for (size_t i = 0; i < length; ++i)
                datagram[i] = bytes.empty() ? uint8_t(i) : bytes[i % bytes.size()];
            listener.handleDatagram(datagram.data(), long(length), &senders[input.ConsumeIntegralInRange(0, 1)], now);
            break;
        }
        case 3:
            // Arrival times may step back a little (kernel stamps) or jump far ahead.
            now += input.ConsumeFloatingPointInRange(-0.5, 30.0);
            listener.releaseReady(now);
            break;
        case 4:
            now += input.ConsumeFloatingPointInRange(0.0, 0.05);
            break;
        }
    }
    listener.releaseReady(now + 100.0);
    return 0;
}
