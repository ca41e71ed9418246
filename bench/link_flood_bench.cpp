// Prints how long a receiver program that floods its link holds up the user
// interface: a fake ELAD FDM-SW2 and a fake SDR# net remote each send 100 MB
// of replies (or as many MB as the first argument says) as fast as the
// connection takes them and close; for each link, the time until its last
// reply was read, the longest stall of the event loop meanwhile and the
// memory taken beyond what the process held before, with the machine's load.
#include "BenchProbes.h"
#include "receivers/ELadFdmSw2Link.h"
#include "receivers/SdrSharpNetRemoteLink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kFinalHz = 7777000;

// A receiver program on 127.0.0.1: accepts one connection, writes `flood`
// `rounds` times and then `last`, and closes.
class FloodingPeer {
public:
    FloodingPeer(QByteArray flood, qint64 rounds, QByteArray last)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, flood = std::move(flood), rounds, last = std::move(last)] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            for (qint64 i = 0; i < rounds && writeAll(connection, flood); ++i) { }
            writeAll(connection, last);
            ::close(connection);
        });
    }
    ~FloodingPeer()
    {
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    static bool writeAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// Connects the link to a peer that floods it with `reply` and ends with
// `last`; the link has read everything once `readAll` holds of the link and
// the frequency it reported last. Prints the figures.
template <class Link>
void measure(const char *name, qint64 megabytes, const QByteArray &reply, const QByteArray &last,
             const std::function<bool(const Link &, int64_t lastReportedHz)> &readAll)
{
    const QByteArray block = reply.repeated(64 * 1024 / reply.size());
    FloodingPeer peer(block, megabytes * 1024 * 1024 / block.size(), last);
    Link link;
    link.setProgramAddress(QStringLiteral("127.0.0.1"), peer.port());
    int64_t lastReportedHz = 0;
    QObject::connect(&link, &rv::ReceiverLink::frequencyReported, [&](int64_t hz) { lastReportedHz = hz; });
    const bench::UiFigures figures =
        bench::measureOnUiThread([&] { link.start(); }, [&] { return readAll(link, lastReportedHz); }, 300, 600000);
    std::printf("%s flood_mb=%lld read_all_ms=%.0f longest_ui_stall_ms=%.1f extra_memory_mib=%.1f load=%s\n", name,
                static_cast<long long>(megabytes), figures.settledMs, figures.longestStallMs, figures.extraMiB,
                load().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    // The ELAD link reads its replies in order: the last one tells the end.
    measure<rv::ELadFdmSw2Link>("elad", megabytes, "FX0000014100000;", "FX0000007777000;",
                                [](const rv::ELadFdmSw2Link &, int64_t hz) { return hz == kFinalHz; });
    // The SDR# link keeps the first result of each read: the closed
    // connection tells the end, less what the socket still holds.
    measure<rv::SdrSharpNetRemoteLink>(
        "sdrsharp", megabytes, R"({"Result":"OK","Method":"Frequency","Value":14100000})",
        R"({"Result":"OK","Method":"Frequency","Value":7777000})", [](const rv::SdrSharpNetRemoteLink &link, int64_t) {
            return link.socketState() == QAbstractSocket::UnconnectedState;
        });
    return 0;
}
