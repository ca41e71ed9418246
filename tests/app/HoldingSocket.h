// A local socket server for tests, on a thread of its own, that accepts every
// connection and holds it without a word, as a server that has stopped
// answering does; the first connections, as many as asked, it may relay to
// a real server instead.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class HoldingSocket {
public:
    // Listens at `path`; the first `relayed` connections go on to the server at `relayTo`.
    explicit HoldingSocket(const QString &path, const QString &relayTo = {}, int relayed = 0)
        : m_relayTo(QFile::encodeName(relayTo)), m_relayed(relayed)
    {
        // Returns -1 when the socket, bind or listen fails; the constructor then starts no thread,
        // so listening() is false.
        m_listener = listenAt(QFile::encodeName(path));
        // The thread starts only when both the listener and the wake pipe exist, so listening()
        // reports both at once.
        if (m_listener >= 0 && ::pipe(m_wake) == 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~HoldingSocket()
    {
        // Only a started thread has a wake pipe to signal and close; without one, only the
        // descriptors below need closing.
        if (m_thread.joinable()) {
            const char stop = 0;
            // One byte on the wake pipe makes serve()'s poll return with watched[0] ready, so
            // serve() returns and join() cannot block forever.
            [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
            m_thread.join();
            ::close(m_wake[0]);
            ::close(m_wake[1]);
        }
        // Every accepted client and every relay connection stays open until here, even after a
        // relay pair has shut down, so held clients never see their connection close early.
        for (int fd : m_open)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    HoldingSocket(const HoldingSocket &) = delete;
    HoldingSocket &operator=(const HoldingSocket &) = delete;

    bool listening() const { return m_thread.joinable(); }
    // Read on the caller's thread while serve() increments it on its own, which is why m_held is
    // atomic.
    int held() const { return m_held; }

private:
    static sockaddr_un addressOf(const QByteArray &path)
    {
        // The zeroed struct plus copying at most size - 1 bytes keeps sun_path terminated; a
        // longer path is cut short.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        return address;
    }
    // A socket file left at `path` would make bind fail, so it is unlinked first.
    static int listenAt(const QByteArray &path)
    {
        ::unlink(path.constData());
        const sockaddr_un address = addressOf(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(fd, 64) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    int connectToServer() const
    {
        const sockaddr_un address = addressOf(m_relayTo);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    void serve()
    {
        for (;;) {
            // Rebuilt every round because accept() and relayFrom() change m_relays; slot 0 is the
            // wake pipe, slot 1 the listener, and the rest are relay ends.
            std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const auto &[from, to] : m_relays)
                watched.push_back({from, POLLIN, 0});
            // A failed poll, such as one broken by a signal, is simply retried.
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[0].revents)
                return;
            if (watched[1].revents)
                accept();
            for (size_t i = 2; i < watched.size(); ++i)
                if (watched[i].revents)
                    relayFrom(watched[i].fd);
        }
    }
    void accept()
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        m_open.push_back(client);
        // With relayed = 2, the first two clients whose server connect succeeds are relayed and
        // the third is held; a failed connect holds the client without spending the count.
        const int server = m_relayed > 0 ? connectToServer() : -1;
        if (server < 0) {
            ++m_held;
            return;
        }
        --m_relayed;
        m_open.push_back(server);
        m_relays[client] = server;
        // Both directions are stored so relayFrom() can find the peer from whichever end becomes
        // readable.
        m_relays[server] = client;
    }
    void relayFrom(int from)
    {
        char block[65536];
        const ssize_t got = ::read(from, block, sizeof block);
        const auto pair = m_relays.find(from);
        if (pair == m_relays.end())
            return; // its other end closed in this same round
        // End of file or a read error shuts the peer down so its other side sees the close, and
        // both entries go so neither end is polled again.
        if (got <= 0) {
            ::shutdown(pair->second, SHUT_RDWR);
            m_relays.erase(pair->second);
            m_relays.erase(pair);
            return;
        }
        // Loops because write() may take only part of the block.
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::write(pair->second, block + sent, size_t(got - sent));
            if (n <= 0)
                return;
            sent += n;
        }
    }

    QByteArray m_relayTo;
    // Counts down in accept() as relays are made.
    int m_relayed;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<int> m_held{0};
    std::vector<int> m_open;
    // Touched only by the serve() thread after construction.
    std::map<int, int> m_relays;
};
