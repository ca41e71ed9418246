// With Loopback ticked nothing that the receiver links and the decoding
// engine open can be reached from another computer: every socket of the
// process that listens (each UDP socket, and each TCP socket in the
// listening state) is bound to 127.0.0.1.
#include "FakePeers.h"

#include "base/settings/LinkSettings.h"
#include "reception/EngineClient.h"
#include "reception/ReceiverLinkDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

namespace {

// The inodes of this process's sockets, as /proc/self/fd names them ("socket:[<inode>]").
QSet<QByteArray> socketInodes()
{
    QSet<QByteArray> inodes;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &descriptor : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(descriptor)).constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(link.mid(8, link.size() - 9));
    }
    return inodes;
}

// This process's listening sockets as "<table> <local address>:<port>", both
// in hexadecimal as the kernel's tables write them ("udp 0100007F:E3AB").
QStringList listeningSockets()
{
    const QSet<QByteArray> inodes = socketInodes();
    QStringList sockets;
    for (const QByteArray table : {"udp", "udp6", "tcp", "tcp6"}) {
        QFile file(QStringLiteral("/proc/self/net/") + QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> rows = file.readAll().split('\n');
        for (const QByteArray &row : rows.mid(1)) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            const QList<QByteArray> fields = row.simplified().split(' ');
            constexpr char kTcpListening[] = "0A";
            if (fields.size() < 10 || !inodes.contains(fields[9]))
                continue;
            if (table.startsWith("udp") || fields[3] == kTcpListening)
                sockets << QString::fromLatin1(table + ' ' + fields[1]);
        }
    }
    return sockets;
}

bool boundToLoopback(const QString &socket)
{
    const QString address = socket.section(' ', 1).section(':', 0, 0);
    return address == "0100007F" || address == "00000000000000000000000001000000";
}

} // namespace

TEST(LoopbackSockets, WithLoopbackTickedEveryListeningSocketBindsTheLoopbackAddress)
{
    rv::EngineClient engine(QStringLiteral(REAL_ENGINE_PATH));
    rv::LinkSettings settings;
    settings.useLoopback = true;
    settings.controlType = rv::kSdrUnoPlugin;
    settings.sdrUnoListenPort = freeUdpPort();
    settings.sdrUnoSendPort = freeUdpPort();
    settings.satelliteReportPort = freeUdpPort();
    settings.audioListenerPort = freeUdpPort();
    rv::ReceiverLinkDriver driver(settings, engine, {});
    // The text link's two listeners, the audio stream's listener, and the
    // socket that the greeting to the plugin leaves through.
    driver.openReceiverLink();
    ASSERT_EQ(driver.openAudioStream().toStdString(), "");
    QStringList sockets;
    EXPECT_TRUE(waitFor([&] {
        sockets = listeningSockets();
        return sockets.size() >= 4;
    })) << sockets.join(", ").toStdString();
    for (const QString &socket : sockets)
        EXPECT_TRUE(boundToLoopback(socket)) << socket.toStdString() << " is open to other computers";
    engine.shutDown();
}
