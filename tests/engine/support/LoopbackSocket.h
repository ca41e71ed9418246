// The test's side of UDP exchanges: a socket bound to 127.0.0.1 on a port of
// the system's choice, sending 16-bit little-endian PCM or raw bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// Owns one UDP descriptor from construction to destruction. Copying is deleted so that two objects
// never close the same descriptor.
class LoopbackSocket {
public:
    LoopbackSocket()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Port 0 leaves the choice of a free port to the system. getsockname below reads back the
        // port it bound.
        sockaddr_in a = loopback(0);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackSocket() { ::close(fd_); }
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    uint16_t port() const { return port_; }

    // Bytes sent, or -1.
    long send(const void *data, size_t length, uint16_t port) const
    {
        const sockaddr_in a = loopback(port);
        return long(::sendto(fd_, data, length, 0, reinterpret_cast<const sockaddr *>(&a), sizeof a));
    }

    long sendSamples(const int16_t *samples, size_t count, uint16_t port) const
    {
        std::vector<uint8_t> bytes(count * 2);
        for (size_t i = 0; i < count; ++i) {
            // Low byte first, whatever the host's byte order. The cast to uint16_t keeps a
            // negative sample's two's-complement bits, so -2 becomes 0xFFFE and is sent as 0xFE,
            // 0xFF.
            bytes[2 * i] = uint8_t(uint16_t(samples[i]) & 0xFF);
            bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
        return send(bytes.data(), bytes.size(), port);
    }

    long sendSamples(const std::vector<int16_t> &samples, uint16_t port) const
    {
        return sendSamples(samples.data(), samples.size(), port);
    }

    // The next datagram within `timeout`, or nothing.
    std::vector<uint8_t> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) const
    {
        pollfd p{fd_, POLLIN, 0};
        // A timeout (0) and a poll error (negative) both return an empty vector, which a caller
        // cannot tell from an empty datagram.
        if (::poll(&p, 1, int(timeout.count())) <= 0)
            return {};
        // Larger than any UDP payload over IPv4, so a datagram is never cut short. The vector is
        // then shrunk to the length received, or to empty if recv fails.
        std::vector<uint8_t> buffer(70000);
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        buffer.resize(size_t(std::max<ssize_t>(n, 0)));
        return buffer;
    }

private:
    static sockaddr_in loopback(uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    int fd_ = -1;
    uint16_t port_ = 0;
};
