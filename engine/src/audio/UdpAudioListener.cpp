/*
 * Binds a UDP socket and runs one receive thread that polls the socket and a wake pipe, reads
 * datagrams with their kernel arrival stamps, and passes each to handleDatagram. handleDatagram
 * checks the datagram, locks the stream to one sender and queues its decoded samples, telling
 * UdpStreamClock when they came; releaseReady then asks the clock what is due and hands samples,
 * and silence for lost datagrams, to the sink outside the lock. streamMutex_ guards the sender
 * lock, clock and queue between the receive thread and selectStream; the counters are atomics read
 * from any thread. close stops the thread through the pipe before closing the descriptors.
 */
#include "UdpAudioListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace audio {

namespace {

// Size of the read buffer; a datagram longer than this is reported at its full length through
// MSG_TRUNC and refused in handleDatagram.
constexpr size_t kLargestDatagram = 65536;
constexpr double kSenderSilentSeconds = 5.0; // after this, another sender may take the stream over
constexpr int kReceiveBufferBytes = 1 << 20;
constexpr size_t kSilenceChunk = 4096;
constexpr int kLongestPollMs = 50;
constexpr int kReadBatch = 64; // datagrams read before what is due is released

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string describe(uint32_t address, uint16_t port)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(port));
}

bool shouldLogCount(uint64_t count)
{
    // Logs the 1st, 1000th, 2000th and so on of a repeated event, so a flood costs one line per
    // thousand.
    return count == 1 || count % 1000 == 0;
}

} // namespace

UdpAudioListener::UdpAudioListener(SampleSink sink, LogSink log, Clock clock)
    : sink_(std::move(sink)), log_(std::move(log)), kernelStamps_(!clock),
      clock_(clock ? std::move(clock) : Clock(steadySeconds))
{
}

UdpAudioListener::~UdpAudioListener()
{
    close();
}

int UdpAudioListener::open(uint16_t port, bool loopbackOnly)
{
    close();
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -errno;
    // A 1 MiB receive buffer lets the socket hold datagrams while the thread runs behind.
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    const int on = 1;
    // Asks the kernel to stamp each datagram as it arrives; arrivalSeconds reads the stamp.
    setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    int wake[2];
    // The pipe lets close wake a thread blocked in poll, which would otherwise wait for good when
    // no datagram comes.
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(s);
        if (log_)
            log_("UDP audio listener: cannot bind port " + std::to_string(port) + ": " + std::strerror(error));
        return -error;
    }
    socklen_t length = sizeof address;
    // Reads back the port, which differs from the one asked for when port 0 let the kernel choose.
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    boundPort_ = ntohs(address.sin_port);
    boundAddress_ = address.sin_addr.s_addr;
    socket_ = s;
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // The thread gets the descriptors by value, so it never reads socket_ or wakeRead_, which
    // close resets.
    thread_ = std::thread(&UdpAudioListener::receiveLoop, this, socket_, wakeRead_);
    if (log_)
        log_("UDP audio listener on " + std::string(loopbackOnly ? "127.0.0.1" : "all interfaces") + " port " +
             std::to_string(boundPort_));
    return 0;
}

void UdpAudioListener::close()
{
    if (socket_ < 0)
        return;
    // The thread is joined before the descriptors close, so it never polls a descriptor number
    // that could be reused.
    stopThread();
    ::close(socket_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    socket_ = wakeRead_ = wakeWrite_ = -1;
    boundPort_ = 0;
    boundAddress_ = 0;
}

void UdpAudioListener::stopThread()
{
    const char byte = 0;
    // The byte is never read; it makes the pipe readable, and the loop returns on seeing it.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    if (thread_.joinable())
        thread_.join();
}

void UdpAudioListener::selectStream(double sampleRate)
{
    std::lock_guard<std::mutex> lock(streamMutex_);
    rate_ = sampleRate;
    streamClock_.restart(sampleRate);
    forgetWaiting();
    senderLocked_ = false;
    lost_ = 0;
    late_ = 0;
    // Set after the reset, under the lock, once the sender, queue and counts are cleared.
    selected_ = true;
}

void UdpAudioListener::deselect()
{
    // Only the flag is cleared: datagrams stop being queued and releaseReady stops delivering at
    // its next datagram; what waits stays until the next selectStream.
    selected_ = false;
}

double UdpAudioListener::arrivalSeconds(msghdr &message) const
{
    // The kernel's arrival stamp, so that time spent decoding here does not
    // look like network jitter; moved onto our steady clock.
    const double now = clock_();
    if (!kernelStamps_)
        return now;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{}, wall{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        clock_gettime(CLOCK_REALTIME, &wall);
        // The stamp is on the realtime clock, so its age is measured there and subtracted from the
        // steady reading; e.g. a datagram stamped 3 ms ago gets now − 0.003. An age outside 0 to
        // 10 s, as after a wall-clock step, falls back to now.
        const double age = double(wall.tv_sec - stamp.tv_sec) + 1e-9 * double(wall.tv_nsec - stamp.tv_nsec);
        return age > 0.0 && age < 10.0 ? now - age : now;
    }
    return now;
}

// Whatever wakes the thread, what waits in the socket is read before anything
// is judged: a thread that ran late may find a waiting datagram past its
// longest wait by the clock, with what came after it still unread.
void UdpAudioListener::receiveLoop(int socket, int wakeRead)
{
    std::vector<uint8_t> buffer(kLargestDatagram);
    pollfd fds[2] = {{socket, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    double now = clock_();
    for (;;) {
        // EINTR only repeats the loop; any other poll failure ends the thread.
        if (::poll(fds, 2, pollMilliseconds(now)) < 0 && errno != EINTR)
            return;
        // Any event on the pipe ends the thread, before the socket is read.
        if (fds[1].revents)
            return;
        now = clock_();
        releaseReady(receiveWaiting(socket, buffer, now));
    }
}

// How long to wait for the next datagram: until the waiting datagram's loss
// deadline, or for good while none waits.
int UdpAudioListener::pollMilliseconds(double now)
{
    std::lock_guard<std::mutex> lock(streamMutex_);
    // -1 makes poll wait until a datagram or the wake byte comes.
    if (!streamClock_.waiting())
        return -1;
    // Example: a deadline 12.3 ms away waits 13 ms; one already past waits 1 ms, and one 200 ms
    // away waits 50, so the clock is checked again within 50 ms.
    const double wait = std::ceil((streamClock_.deadline() - now) * 1000.0);
    return int(std::clamp(wait, 1.0, double(kLongestPollMs)));
}

// Reads what waits in the socket, a bounded batch at a time, and returns the
// time by which everything that arrived has been read: datagrams are judged
// only on all that came before, however far this thread runs behind.
double UdpAudioListener::receiveWaiting(int socket, std::vector<uint8_t> &buffer, double now)
{
    double arrival = now;
    for (int read = 0; read < kReadBatch; ++read)
        if (!receiveOne(socket, buffer, arrival))
            return now;
    return arrival;
}

bool UdpAudioListener::receiveOne(int socket, std::vector<uint8_t> &buffer, double &arrival)
{
    sockaddr_in sender{};
    iovec data{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_TRUNC gives the length of the whole datagram, so an oversize one is seen as such;
    // MSG_DONTWAIT returns at once with an error when nothing waits, which ends the batch.
    const ssize_t length = ::recvmsg(socket, &message, MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0)
        return false;
    arrival = arrivalSeconds(message);
    handleDatagram(buffer.data(), long(length), &sender, arrival);
    return true;
}

bool UdpAudioListener::acceptSender(const void *senderAddress, double now)
{
    const auto &sender = *static_cast<const sockaddr_in *>(senderAddress);
    const bool same = senderLocked_ && sender.sin_addr.s_addr == lockedAddress_ && sender.sin_port == lockedPort_;
    // Example: sender A last heard at 100.0 s; B at 103.0 is dropped, while B at 105.0 takes the
    // stream over, restarting the clock and dropping what A left waiting.
    if (senderLocked_ && !same && now - lastFromSender_ < kSenderSilentSeconds)
        return false;
    if (!same) {
        senderLocked_ = true;
        lockedAddress_ = sender.sin_addr.s_addr;
        lockedPort_ = sender.sin_port;
        senderAddress_ = lockedAddress_;
        streamClock_.restart(rate_);
        forgetWaiting();
        if (log_)
            log_("UDP audio stream from " + describe(lockedAddress_, lockedPort_));
    }
    lastFromSender_ = now;
    return true;
}

void UdpAudioListener::handleDatagram(const uint8_t *data, long length, const void *sender, double now)
{
    // Each sample takes two bytes, so an empty or odd length cannot be samples; such datagrams are
    // counted whether or not a stream is selected.
    if (length == 0 || length % 2 != 0 || size_t(length) > kLargestDatagram) {
        const uint64_t malformed = ++malformed_;
        if (log_ && shouldLogCount(malformed))
            log_("UDP audio: dropped a datagram of " + std::to_string(length) + " bytes (" + std::to_string(malformed) +
                 " so far)");
        return;
    }
    // An unselected listener still reads the socket, so datagrams are dropped here rather than
    // left in the kernel's buffer.
    if (!selected_)
        return;
    const size_t count = size_t(length) / 2;
    std::lock_guard<std::mutex> lock(streamMutex_);
    if (!acceptSender(sender, now))
        return;
    // The cap counts queued bytes: once 8 MiB wait, nothing more is queued until releaseReady
    // takes some out. A datagram dropped here counts in lost_, not in received_.
    if (waitingBytes_ + size_t(length) > kMaxWaitingBytes) {
        const int64_t lost = ++lost_;
        if (log_ && shouldLogCount(uint64_t(lost)))
            log_("UDP audio: datagrams arrive faster than the stream's rate, " + std::to_string(lost) +
                 " dropped so far");
        return;
    }
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(uint16_t(data[2 * i]) | uint16_t(data[2 * i + 1]) << 8);
    waiting_.push_back(std::move(samples));
    waitingBytes_ += size_t(length);
    // The clock learns of the arrival after the samples are queued, so releaseReady finds them
    // waiting when the clock says they are due.
    streamClock_.arrival(now, count);
    ++received_;
}

void UdpAudioListener::forgetWaiting()
{
    waiting_.clear();
    waitingBytes_ = 0;
}

void UdpAudioListener::releaseReady(double now)
{
    struct Ready {
        UdpStreamClock::Release release;
        std::vector<int16_t> samples;
    };
    std::vector<Ready> ready;
    double rate = 0.0;
    {
        std::lock_guard<std::mutex> lock(streamMutex_);
        // Releases in arrival order while the clock says the head is due; the samples move out of
        // the deque, and their bytes come off the cap count.
        while (streamClock_.ready(now) && !waiting_.empty()) {
            waitingBytes_ -= waiting_.front().size() * sizeof(int16_t);
            ready.push_back({streamClock_.release(), std::move(waiting_.front())});
            waiting_.pop_front();
        }
        // Copied under the lock, so the sink gets one rate for this whole batch even if
        // selectStream changes it meanwhile.
        rate = rate_;
    }
    // The sink runs outside streamMutex_, so a slow sink does not block handleDatagram; a batch
    // taken here is still delivered after a selectStream, but deselect stops it at the next
    // datagram.
    for (Ready &r : ready) {
        if (!selected_)
            return;
        lost_ += r.release.lostDatagrams;
        // A late datagram's time was already filled with silence, so it is dropped without
        // delivering anything.
        if (r.release.late) {
            const int64_t late = ++late_;
            if (log_ && shouldLogCount(uint64_t(late)))
                log_("UDP audio: a datagram came after its time was filled with silence, dropped (" +
                     std::to_string(late) + " so far)");
            continue;
        }
        if (r.release.lostDatagrams > 0) {
            if (log_)
                log_("UDP audio: " + std::to_string(r.release.lostDatagrams) +
                     " datagram(s) lost, filled with silence");
        }
        if (r.release.resynchronised && log_)
            log_("UDP audio stream resumed after a pause");
        // Silence for lost datagrams goes out before the samples that follow the gap, keeping the
        // sink's sample count in step with the stream's time.
        deliverSilence(r.release.silenceBefore, rate);
        samples_.resize(r.samples.size());
        for (size_t i = 0; i < r.samples.size(); ++i)
            samples_[i] = float(r.samples[i]) / 32768.0f;
        if (sink_)
            sink_(samples_.data(), samples_.size(), rate);
    }
}

void UdpAudioListener::deliverSilence(size_t count, double rate)
{
    if (count == 0 || !sink_)
        return;
    silence_.assign(kSilenceChunk, 0.0f);
    for (size_t left = count; left > 0;) {
        // Example: 10000 samples of silence go out as 4096, 4096 and 1808.
        const size_t n = std::min(left, kSilenceChunk);
        sink_(silence_.data(), n, rate);
        left -= n;
    }
}

} // namespace audio
