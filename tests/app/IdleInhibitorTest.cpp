// The idle inhibitor against a private message bus with a stand-in logind.
#include "app/IdleInhibitor.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Answers Inhibit as logind does: with a descriptor that holds the lock.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList lastRequest;
    QTemporaryFile lockFile;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        lastRequest = {what, who, why, mode};
        lockFile.open();
        return QDBusUnixFileDescriptor(lockFile.handle());
    }
};

// A message bus of our own for the length of a test.
struct PrivateBus {
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon.waitForStarted(30000) && daemon.waitForReadyRead(30000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished();
    }
    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }
};

} // namespace

TEST(IdleInhibitor, WithoutABusNothingHappens)
{
    QDBusConnection noBus = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no bus");
    ASSERT_FALSE(noBus.isConnected());
    rv::IdleInhibitor inhibitor(noBus, "Sync running");
    EXPECT_FALSE(inhibitor.isHeld());
}

TEST(IdleInhibitor, TakesAnIdleLockFromLogindAndHoldsIt)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
    QDBusConnection client = bus.connect("client");
    ASSERT_TRUE(client.isConnected());

    // No logind on the bus: the request fails silently.
    rv::IdleInhibitor refused(client, "Sync running");
    QSignalSpy answered(&refused, &rv::IdleInhibitor::answered);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_FALSE(refused.isHeld());

    QDBusConnection service = bus.connect("logind");
    FakeLogind logind;
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));

    rv::IdleInhibitor inhibitor(client, "Sync running");
    QSignalSpy held(&inhibitor, &rv::IdleInhibitor::held);
    EXPECT_TRUE(held.wait(5000));
    EXPECT_TRUE(inhibitor.isHeld());
    EXPECT_EQ(logind.lastRequest, QStringList({"idle", "rivadur", "Sync running", "block"}));
}

#include "IdleInhibitorTest.moc"
