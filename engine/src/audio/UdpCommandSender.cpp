#include "UdpCommandSender.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace audio {

namespace {
constexpr int64_t kLargestDatagram = 65507; // the most one IPv4 UDP datagram holds

bool isLoopback(uint32_t address)
{
    return (ntohl(address) >> 24) == 127;
}
} // namespace

UdpCommandSender::UdpCommandSender() = default;

UdpCommandSender::~UdpCommandSender()
{
    if (socket_ >= 0)
        ::close(socket_);
}

bool UdpCommandSender::isBroadcast(uint32_t address) const
{
    if (address == htonl(INADDR_BROADCAST))
        return true;
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool broadcast = false;
    for (const ifaddrs *i = interfaces; i && !broadcast; i = i->ifa_next) {
        if (!i->ifa_broadaddr || !(i->ifa_flags & IFF_BROADCAST) || i->ifa_broadaddr->sa_family != AF_INET)
            continue;
        broadcast = reinterpret_cast<const sockaddr_in *>(i->ifa_broadaddr)->sin_addr.s_addr == address;
    }
    freeifaddrs(interfaces);
    return broadcast;
}

long UdpCommandSender::send(const void *data, int64_t length, int64_t port)
{
    if (!data || length < 1 || length > kLargestDatagram || port < 1 || port > 65535)
        return -EINVAL;
    const uint32_t host = host_.load() ? host_.load() : htonl(INADDR_LOOPBACK);
    if (isBroadcast(host))
        return -EINVAL;

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(uint16_t(port));
    destination.sin_addr.s_addr = host;
    // The lock spans `socketFor` and `sendto`, so no other sender closes or replaces `socket_`
    // while it is in use.
    std::lock_guard<std::mutex> lock(socketMutex_);
    const int s = socketFor(host);
    if (s < 0)
        return s;
    // With MSG_DONTWAIT, a full send buffer returns -EAGAIN instead of blocking the caller.
    const ssize_t sent = ::sendto(s, data, size_t(length), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr *>(&destination), sizeof destination);
    return sent < 0 ? -errno : long(sent);
}

int UdpCommandSender::socketFor(uint32_t host)
{
    const bool loopback = isLoopback(host);
    if (socket_ >= 0 && socketOnLoopback_ == loopback)
        return socket_;
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return -errno;
    socketOnLoopback_ = loopback;
    if (!loopback)
        return socket_;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0)
        return socket_;
    // errno is saved first because close may overwrite it.
    const int error = errno;
    ::close(socket_);
    socket_ = -1;
    return -error;
}

} // namespace audio
