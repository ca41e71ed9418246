// Receives the UDP audio stream of an SDR program: raw 16-bit little-endian
// mono PCM datagrams, as common Linux SDR receivers send for their UDP audio
// output. Runs its own receive thread; while a stream is selected it delivers
// the samples to the sink, locked to the first sender, with lost datagrams
// counted and filled with silence and datagrams that come after their time
// was filled dropped and counted late, not lost (UdpStreamClock). On-time
// samples reach the sink as they arrive; only a datagram that may follow a
// loss waits. What waits is capped in bytes: a datagram beyond the cap (a
// flood) is dropped and counted as lost.
#pragma once

#include "AudioTypes.h"
#include "UdpStreamClock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace audio {

class UdpAudioListener {
public:
    // Seconds of a steady clock. Without one, the kernel's arrival stamps on
    // the steady clock are used; with one (tests), its reading at reception.
    using Clock = std::function<double()>;

    // Bytes of samples that may wait to be judged: over ten seconds of the
    // fastest stream, so only a flood reaches it.
    static constexpr size_t kMaxWaitingBytes = size_t{8} << 20;

    UdpAudioListener(SampleSink sink, LogSink log, Clock clock = {});
    ~UdpAudioListener();
    UdpAudioListener(const UdpAudioListener &) = delete;
    UdpAudioListener &operator=(const UdpAudioListener &) = delete;

    // Binds 127.0.0.1 (loopbackOnly) or every interface; an open listener is
    // closed and bound again. Returns 0, or a negative errno when binding fails.
    int open(uint16_t port, bool loopbackOnly);
    void close(); // idempotent

    bool isOpen() const { return socket_ >= 0; }
    uint16_t boundPort() const { return boundPort_; }
    uint32_t boundAddress() const { return boundAddress_; } // network byte order

    // Delivers the stream at `sampleRate` from now on (a new rate takes effect
    // at once); forgets the sender, what waits and the lost and late counts.
    void selectStream(double sampleRate);
    void deselect();

    // Datagrams that never came (their time filled with silence), and those a
    // flood brought beyond the cap.
    int64_t lostDatagrams() const { return lost_.load(); }
    // Datagrams that came for time already filled with silence, dropped.
    int64_t lateDatagrams() const { return late_.load(); }
    uint64_t datagramsReceived() const { return received_.load(); } // of the stream, since it began
    // Address (network byte order) of the current stream's sender, 0 before any.
    uint32_t senderAddress() const { return senderAddress_.load(); }

    // The receive thread's two steps, for driving a listener that is not
    // open with datagrams and times of one's own (the fuzz harness): a
    // datagram of `length` bytes from `sender` (a sockaddr_in) taken at
    // `now`, and the release of what is due at `now`.
    void handleDatagram(const uint8_t *data, long length, const void *sender, double now);
    void releaseReady(double now);

private:
    void receiveLoop(int socket, int wakeRead);
    double receiveWaiting(int socket, std::vector<uint8_t> &buffer, double now);
    bool receiveOne(int socket, std::vector<uint8_t> &buffer, double &arrival);
    int pollMilliseconds(double now);
    double arrivalSeconds(msghdr &message) const;
    bool acceptSender(const void *sender, double now);
    void forgetWaiting();
    void deliverSilence(size_t count, double rate);
    void stopThread();

    SampleSink sink_;
    LogSink log_;
    bool kernelStamps_;
    Clock clock_;

    int socket_ = -1;
    int wakeWrite_ = -1;
    int wakeRead_ = -1;
    uint16_t boundPort_ = 0;
    uint32_t boundAddress_ = 0;
    std::thread thread_;

    std::mutex streamMutex_; // selection, rate, sender lock and clock
    std::atomic<bool> selected_{false};
    bool rateChanged_ = false;
    double rate_ = 48000.0;
    bool senderLocked_ = false;
    uint32_t lockedAddress_ = 0;
    uint16_t lockedPort_ = 0;
    double lastFromSender_ = 0.0;
    UdpStreamClock streamClock_;
    std::deque<std::vector<int16_t>> waiting_; // datagrams not yet judged
    size_t waitingBytes_ = 0;
    std::atomic<uint32_t> senderAddress_{0};
    std::atomic<int64_t> lost_{0};
    std::atomic<int64_t> late_{0};
    std::atomic<uint64_t> malformed_{0};
    std::vector<float> silence_;
    std::vector<float> samples_; // a released datagram, scaled for the sink
    std::atomic<uint64_t> received_{0};
};

} // namespace audio
