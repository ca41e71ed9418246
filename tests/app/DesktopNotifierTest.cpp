#include "app/DesktopNotifier.h"
#include "LogCapture.h"
#include "app/App.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>

#include <functional>

namespace {

// Stands in for the desktop's notification service and keeps what it is sent.
class StubNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as the stub saw it, with the sound and desktop-entry hints taken out of the
    // hint map.
    struct Received {
        QString summary;
        QString body;
        QString soundName;
        QString appIcon;
        QString desktopEntry;
    };
    QList<Received> received;

public slots:
    // Parameters follow the freedesktop Notify order (application name, replaced id, icon,
    // summary, body, actions, hints, timeout); the unnamed ones are ignored. The returned id is
    // the running count, so the first call answers 1, the second 2.
    uint Notify(const QString &, uint, const QString &appIcon, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        received.append({summary, body, hint(hints, "sound-name"), appIcon, hint(hints, "desktop-entry")});
        return uint(received.size());
    }

private:
    // A hint may arrive wrapped in a QDBusVariant and is unwrapped before conversion; a missing
    // hint yields an empty string.
    static QString hint(const QVariantMap &hints, const char *name)
    {
        QVariant value = hints.value(name);
        if (value.canConvert<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        return value.toString();
    }
};

// A private session bus for the tests of this file only.
class DesktopNotifierOnPrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Heap objects, because they must outlive every test of the suite and are freed only in
        // TearDownTestSuite. The configuration listens on a fresh socket under /tmp and lets any
        // connection own any name, so the stub can claim org.freedesktop.Notifications.
        s_config = new QTemporaryFile;
        s_config->open();
        s_config->write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        s_config->flush();
        s_daemon = new QProcess;
        // With --print-address the daemon's first output line is its address; if it never starts,
        // s_address stays empty and SetUp fails each test instead of hanging.
        s_daemon->start("dbus-daemon", {"--config-file=" + s_config->fileName(), "--nofork", "--print-address"});
        if (s_daemon->waitForStarted() && s_daemon->waitForReadyRead(30000))
            s_address = QString::fromUtf8(s_daemon->readLine()).trimmed();
        // The program's own session bus is this one too, for this process only.
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_address.toUtf8());
    }

    static void TearDownTestSuite()
    {
        // The named connections are closed before the daemon is killed.
        QDBusConnection::disconnectFromBus("notifier-client");
        QDBusConnection::disconnectFromBus("notifier-service");
        s_daemon->kill();
        s_daemon->waitForFinished();
        delete s_daemon;
        delete s_config;
    }

    void SetUp() override { ASSERT_FALSE(s_address.isEmpty()) << "dbus-daemon did not start"; }

    // Two connection names make the sender and the stub separate peers on the bus; connectToBus
    // hands back the existing connection when the name is already in use.
    static QDBusConnection client() { return QDBusConnection::connectToBus(s_address, "notifier-client"); }
    static QDBusConnection service() { return QDBusConnection::connectToBus(s_address, "notifier-service"); }

    static inline QTemporaryFile *s_config = nullptr;
    static inline QProcess *s_daemon = nullptr;
    static inline QString s_address;
};

} // namespace

TEST_F(DesktopNotifierOnPrivateBus, NotificationsReachTheServiceWithEscapedBodyAndSound)
{
    StubNotificationService stub;
    QDBusConnection bus = service();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &stub, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));

    DesktopNotifier notifier(client());
    // The subtitle and description are joined by a newline, and the description's <, > and & must
    // arrive as entities.
    notifier.deliverNotification("NMC Fax Transmission", "8682.0 kHz", "Point Reyes <USA> Starts at 1430 UTC & more");
    notifier.deliverNotification("DDH Fax Transmission", "", "");
    ASSERT_TRUE(waitFor([&] { return stub.received.size() == 2; }));

    EXPECT_EQ(stub.received[0].summary, "NMC Fax Transmission");
    EXPECT_EQ(stub.received[0].body, "8682.0 kHz\nPoint Reyes &lt;USA&gt; Starts at 1430 UTC &amp; more");
    EXPECT_EQ(stub.received[0].soundName, DesktopNotifier::kSoundName);
    // The desktop entry's name, which names the program's icon too.
    EXPECT_EQ(stub.received[0].desktopEntry, "org.rivadur.rivadur");
    EXPECT_EQ(stub.received[0].appIcon, "org.rivadur.rivadur");
    EXPECT_EQ(stub.received[1].summary, "DDH Fax Transmission") << "empty texts are still delivered";

    // Unregistering on the shared service connection lets the next test register the same name and
    // path again.
    bus.unregisterService("org.freedesktop.Notifications");
    bus.unregisterObject("/org/freedesktop/Notifications");
}

TEST_F(DesktopNotifierOnPrivateBus, TheApplicationPostsThroughANewNotifierEachTime)
{
    StubNotificationService stub;
    QDBusConnection bus = service();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &stub, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));

    App().sendNotification("NMC Fax Transmission", "8682.0 kHz", "Point Reyes USA Starts at 1430 UTC");
    // The application's notifier sends only after its session bus has answered, hence the wait.
    ASSERT_TRUE(waitFor([&] { return stub.received.size() == 1; })) << "once the bus has answered";
    QPointer<DesktopNotifier> first = App().findChild<DesktopNotifier *>();
    ASSERT_FALSE(first.isNull());
    App().sendNotification("DDH Fax Transmission", "7880.0 kHz", "Hamburg Germany Starts at 0430 UTC");
    // QPointer turns null once the first notifier is deleted; a second send replaces it, yet its
    // message must still arrive.
    EXPECT_TRUE(first.isNull()) << "the earlier notifier is released";
    ASSERT_TRUE(waitFor([&] { return stub.received.size() == 2; })) << "both are delivered";
    EXPECT_EQ(stub.received[1].summary, "DDH Fax Transmission");

    bus.unregisterService("org.freedesktop.Notifications");
    bus.unregisterObject("/org/freedesktop/Notifications");
}

TEST_F(DesktopNotifierOnPrivateBus, TheScheduleWindowsStartAlertReachesTheService)
{
    StubNotificationService stub;
    QDBusConnection bus = service();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &stub, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));

    // Emitting the window's signal directly tests the application's link from the window to the
    // notifier.
    emit App().broadcastScheduleWindow().notificationRequested("DDH Fax Transmission", "7878.1 kHz",
                                                               "Hamburg Germany Starts at 1300 UTC");
    ASSERT_TRUE(waitFor([&] { return stub.received.size() == 1; }));
    EXPECT_EQ(stub.received[0].summary, "DDH Fax Transmission");
    EXPECT_EQ(stub.received[0].body, "7878.1 kHz\nHamburg Germany Starts at 1300 UTC");

    bus.unregisterService("org.freedesktop.Notifications");
    bus.unregisterObject("/org/freedesktop/Notifications");
}

TEST_F(DesktopNotifierOnPrivateBus, NoServiceOrNoBusIsSilent)
{
    LogCapture log;
    QStringList &diagnostics = log.lines;
    // A connected client with nobody owning the service name, then a connection name that was
    // never opened; each failure is expected to yield exactly one diagnostic line.
    DesktopNotifier onBusWithoutService(client());
    onBusWithoutService.deliverNotification("NMC Fax Transmission", "8682.0 kHz", "Starts at 1430 UTC");
    DesktopNotifier withoutBus(QDBusConnection("no-such-connection"));
    withoutBus.deliverNotification("NMC Fax Transmission", "8682.0 kHz", "Starts at 1430 UTC");
    EXPECT_TRUE(waitFor([&] { return diagnostics.size() == 2; })) << "each failure goes to the diagnostic sink only";
}

TEST(DesktopNotifierBody, MarkupCharactersAreEscaped)
{
    // Double quotes become &quot; while single quotes pass through unchanged.
    EXPECT_EQ(DesktopNotifier::body("<b>4610 kHz</b>", "\"A\" & 'B'"),
              "&lt;b&gt;4610 kHz&lt;/b&gt;\n&quot;A&quot; &amp; 'B'");
}

#include "DesktopNotifierTest.moc"
