// Sends text commands of the program to the radio program: one datagram to a
// port of the host the audio stream comes from (127.0.0.1 before any stream).
// Never broadcasts: the socket has no broadcast permission and broadcast
// destinations are refused before sending. While the host is this computer
// (127.0.0.0/8) the socket is bound to 127.0.0.1, so that no other computer
// can send to it; it is made anew when the host moves off or onto this computer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace audio {

class UdpCommandSender {
public:
    UdpCommandSender();
    ~UdpCommandSender();
    UdpCommandSender(const UdpCommandSender &) = delete;
    UdpCommandSender &operator=(const UdpCommandSender &) = delete;

    // Host (IPv4, network byte order) to send to; 0 means 127.0.0.1.
    void setHost(uint32_t address) { host_ = address; }

    // Sends a copy of `length` bytes (1..65507) to `port` (1..65535). Returns
    // the bytes sent, or a negative errno (EINVAL for a refused length, port or
    // destination).
    long send(const void *data, int64_t length, int64_t port);

private:
    bool isBroadcast(uint32_t address) const;
    // The socket for datagrams to `host`, made when missing; a negative errno when none can be made.
    int socketFor(uint32_t host);

    std::atomic<uint32_t> host_{0};
    std::mutex socketMutex_;
    int socket_ = -1;
    bool socketOnLoopback_ = false;
};

} // namespace audio
