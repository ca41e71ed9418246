// The idle inhibitor against a private message bus with stand-ins for the
// desktop portal, the session's screen saver and power management, and logind.
#include "app/IdleInhibitor.h"

#include "FakeBusServices.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <chrono>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Holder = rv::IdleInhibitor::Holder;

// Expected call strings as the fake services record them: object path, interface.member, then the
// arguments; %1 takes the handle token the inhibitor chose.
const QString kPortalInhibit = "/org/freedesktop/portal/desktop org.freedesktop.portal.Inhibit.Inhibit('', 12, "
                               "{handle_token: '%1', reason: 'Sync running'})";
const QString kScreenSaverInhibit = "/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.Inhibit('rivadur', "
                                    "'Sync running')";
// 71 and 93 are the cookies serveScreenSaver and servePowerManagement hand out, so release must
// send them back.
const QString kScreenSaverRelease = "/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.UnInhibit(71)";
const QString kPowerInhibit = "/org/freedesktop/PowerManagement/Inhibit "
                              "org.freedesktop.PowerManagement.Inhibit.Inhibit('rivadur', 'Sync running')";
const QString kPowerRelease = "/org/freedesktop/PowerManagement/Inhibit "
                              "org.freedesktop.PowerManagement.Inhibit.UnInhibit(93)";
const QString kLogindInhibit = "/org/freedesktop/login1 org.freedesktop.login1.Manager.Inhibit('idle', 'rivadur', "
                               "'Sync running', 'block')";

QDBusMessage answerWith(const QDBusMessage &call, const QVariant &value)
{
    return call.createReply(value);
}

// Where the portal puts the request object of a call, as the portal documents it.
QString portalRequest(const QDBusMessage &call)
{
    // The sender's unique name loses its leading colon and has dots turned into underscores, so
    // ":1.42" becomes "1_42".
    QString sender = call.service().mid(1).replace('.', '_');
    // Argument 2 of the portal's Inhibit is the options map carrying handle_token.
    const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().at(2).value<QDBusArgument>());
    return QString("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(sender, options.value("handle_token").toString());
}

QString handleToken(const QString &request)
{
    // The last path segment: ".../request/1_42/abc" gives "abc".
    return request.section('/', -1);
}

// The private bus stands for both the session bus and the system bus.
class IdleInhibitorOnPrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means the private bus could not be started, so every later step would
        // fail.
        ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
        ASSERT_TRUE(session.isConnected());
        ASSERT_TRUE(system.isConnected());
        ASSERT_TRUE(desktop.isConnected());
        // Nothing is ever written to this pipe; it only shows, through its read end, whether the
        // write end handed to logind's caller is still open.
        ASSERT_EQ(::pipe(logindLock), 0);
        ::fcntl(logindLock[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        // Dropping the named connections makes the next test's connect("session") and
        // connect("system") create fresh ones instead of reusing these.
        QDBusConnection::disconnectFromBus("session");
        QDBusConnection::disconnectFromBus("system");
        ::close(logindLock[0]);
        // serveLogind sets the write end to -1 once it has handed it over, and it must not be
        // closed twice.
        if (logindLock[1] >= 0)
            ::close(logindLock[1]);
    }

    // A portal that takes the inhibition, or refuses it after handing over the request (as a portal without a
    // backend for it does).
    void servePortal(bool refuses = false)
    {
        ASSERT_TRUE(desktop.serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                  [this, refuses](const QDBusMessage &call, const QDBusConnection &connection) {
                                      // Any other call, such as Request.Close, gets an empty reply
                                      // so the sender is not left waiting.
                                      if (call.member() != "Inhibit")
                                          return call.createReply();
                                      const QString request = portalRequest(call);
                                      portalRequestGiven = request;
                                      // The reply with the request path is sent by hand before any
                                      // Response signal, so the inhibitor learns its request
                                      // first; returning an empty message then sends no second
                                      // reply.
                                      connection.send(answerWith(call, QVariant::fromValue(QDBusObjectPath(request))));
                                      if (refuses) {
                                          QDBusMessage response = QDBusMessage::createSignal(
                                              request, "org.freedesktop.portal.Request", "Response");
                                          // A nonzero response code with empty results is the
                                          // refusal the inhibitor must fall back from.
                                          response << 2u << QVariantMap();
                                          connection.send(response);
                                      }
                                      return QDBusMessage();
                                  }));
    }
    void serveScreenSaver()
    {
        ASSERT_TRUE(desktop.serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                  [](const QDBusMessage &call, const QDBusConnection &) {
                                      return call.member() == "Inhibit" ? answerWith(call, 71u) : call.createReply();
                                  }));
    }
    void servePowerManagement()
    {
        ASSERT_TRUE(desktop.serve("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                                  [](const QDBusMessage &call, const QDBusConnection &) {
                                      return call.member() == "Inhibit" ? answerWith(call, 93u) : call.createReply();
                                  }));
    }
    // Logind hands over a descriptor and keeps the lock until every copy of it is closed.
    void serveLogind()
    {
        ASSERT_TRUE(desktop.serve("org.freedesktop.login1", "/org/freedesktop/login1",
                                  [this](const QDBusMessage &call, const QDBusConnection &) {
                                      // QDBusUnixFileDescriptor keeps its own duplicate, so
                                      // closing the test's copy next leaves the inhibitor's
                                      // received descriptor as the only open write end.
                                      QDBusMessage reply =
                                          answerWith(call, QVariant::fromValue(QDBusUnixFileDescriptor(logindLock[1])));
                                      ::close(logindLock[1]);
                                      logindLock[1] = -1;
                                      return reply;
                                  }));
    }

    bool logindLockOpen() const
    {
        pollfd readEnd{logindLock[0], POLLIN, 0};
        // With a zero timeout, poll returns 0 while any write end is open; once all are closed the
        // read end reports a hang-up and poll returns 1.
        return ::poll(&readEnd, 1, 0) == 0;
    }

    // A service that takes every call and never answers one; the portal's request is noted all the same.
    void serveSilently(const QString &service, const QString &path)
    {
        ASSERT_TRUE(desktop.serve(service, path, [this](const QDBusMessage &call, const QDBusConnection &) {
            // The request path is noted even though no reply comes, so a test can check that the
            // inhibitor closes it later.
            if (call.member() == "Inhibit" && call.interface() == "org.freedesktop.portal.Inhibit")
                portalRequestGiven = portalRequest(call);
            return QDBusMessage();
        }));
    }

    // A refusing portal answers twice: first with its request, then that it could not take the inhibition.
    std::unique_ptr<rv::IdleInhibitor> inhibit(Holder expected,
                                               std::chrono::milliseconds answerWait = rv::IdleInhibitor::kAnswerWait)
    {
        auto inhibitor = std::make_unique<rv::IdleInhibitor>(session, system, "Sync running", answerWait);
        // hasAnswered() alone is not enough, because the holder must also be the one expected once
        // every step has answered or been passed over.
        EXPECT_TRUE(waitFor([&] { return inhibitor->hasAnswered() && inhibitor->holder() == expected; }));
        return inhibitor;
    }

    PrivateBus bus;
    QDBusConnection session = bus.connect("session");
    QDBusConnection system = bus.connect("system");
    FakeBusServices desktop{bus.address};
    int logindLock[2] = {-1, -1};
    QString portalRequestGiven;
};

} // namespace

TEST(IdleInhibitor, WithoutABusNothingHappens)
{
    // Nothing listens at this path, so the connection is never established.
    QDBusConnection noBus = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no bus");
    ASSERT_FALSE(noBus.isConnected());
    rv::IdleInhibitor inhibitor(noBus, noBus, "Sync running");
    // With no bus to ask, the inhibitor counts as answered at once and holds nothing.
    EXPECT_TRUE(inhibitor.hasAnswered());
    EXPECT_FALSE(inhibitor.isHeld());
}

TEST_F(IdleInhibitorOnPrivateBus, ThePortalHoldsSuspendAndIdleAndClosesItsRequestAtRelease)
{
    servePortal();
    serveScreenSaver();
    servePowerManagement();
    serveLogind();

    auto inhibitor = inhibit(Holder::Portal);
    ASSERT_FALSE(portalRequestGiven.isEmpty());
    // A single recorded call shows that the screen saver, power management and logind are never
    // asked when the portal holds.
    EXPECT_EQ(desktop.calls(), QStringList({kPortalInhibit.arg(handleToken(portalRequestGiven))}))
        << "nobody else is asked";

    inhibitor->release();
    EXPECT_FALSE(inhibitor->isHeld());
    EXPECT_TRUE(waitFor([&] { return desktop.calls().size() == 2; }));
    // Releasing a portal hold closes the request object the portal gave for it.
    EXPECT_EQ(desktop.calls().value(1), portalRequestGiven + " org.freedesktop.portal.Request.Close()");
    inhibitor.reset();
    // Lets any queued release work run, so that a second Close sent from the destructor would show
    // up as a third call.
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.calls().size(), 2) << "released once";
}

// Where the portal is missing or refuses, the session's inhibitors are asked,
// then logind; each hold is given back at release.
struct Fallback {
    const char *name;
    bool portal, portalRefuses, screenSaver, powerManagement, logind;
    Holder holder;
    // The portal's call is left out because its handle token changes from run to run.
    QStringList asked;    // after the portal's call, if there is a portal
    QStringList released; // what release() sends
};

void PrintTo(const Fallback &fallback, std::ostream *out)
{
    *out << fallback.name;
}

class IdleInhibitorFallback : public IdleInhibitorOnPrivateBus, public ::testing::WithParamInterface<Fallback> { };

TEST_P(IdleInhibitorFallback, AsksDownTheLineAndReleasesWhatItHolds)
{
    const Fallback &fallback = GetParam();
    if (fallback.portal)
        servePortal(fallback.portalRefuses);
    if (fallback.screenSaver)
        serveScreenSaver();
    if (fallback.powerManagement)
        servePowerManagement();
    if (fallback.logind)
        serveLogind();

    auto inhibitor = inhibit(fallback.holder);
    QStringList calls = desktop.calls();
    // The portal's Inhibit is always the first call when a portal is served, so dropping it leaves
    // what the table lists in asked.
    if (fallback.portal)
        calls.removeFirst();
    EXPECT_EQ(calls, fallback.asked);
    const bool logindHolds = fallback.holder == Holder::Logind;
    // A logind hold is a descriptor the inhibitor keeps, so the lock must still be open while it
    // holds.
    if (logindHolds) {
        EXPECT_TRUE(logindLockOpen());
    }

    // Counts calls up to now so that only what release() sends is compared.
    const qsizetype callsBefore = desktop.calls().size();
    inhibitor->release();
    EXPECT_FALSE(inhibitor->isHeld());
    EXPECT_TRUE(waitFor([&] { return desktop.calls().size() == callsBefore + fallback.released.size(); }));
    EXPECT_EQ(desktop.calls().mid(callsBefore), fallback.released);
    if (logindHolds) {
        // A logind hold is given back by closing its descriptor, not by a bus call, which is why
        // its released list is empty.
        EXPECT_TRUE(waitFor([&] { return !logindLockOpen(); })) << "logind's lock is given back";
    }
}

// Both screen saver and power management hold together when both are present, while logind is
// asked only when neither session service is there.
INSTANTIATE_TEST_SUITE_P(
    Desktops, IdleInhibitorFallback,
    ::testing::Values(Fallback{"PortalRefusesScreenSaverAndPowerManagementHold", true, true, true, true, true,
                               Holder::SessionInhibitors, QStringList{kScreenSaverInhibit, kPowerInhibit},
                               QStringList{kScreenSaverRelease, kPowerRelease}},
                      Fallback{"NoPortalScreenSaverHolds", false, false, true, false, true, Holder::SessionInhibitors,
                               QStringList{kScreenSaverInhibit}, QStringList{kScreenSaverRelease}},
                      Fallback{"NoPortalPowerManagementHolds", false, false, false, true, true,
                               Holder::SessionInhibitors, QStringList{kPowerInhibit}, QStringList{kPowerRelease}},
                      Fallback{"OnlyLogind", false, false, false, false, true, Holder::Logind,
                               QStringList{kLogindInhibit}, QStringList{}},
                      Fallback{"RefusingPortalThenLogind", true, true, false, false, true, Holder::Logind,
                               QStringList{kLogindInhibit}, QStringList{}},
                      Fallback{"Nobody", false, false, false, false, false, Holder::Nobody, QStringList{},
                               QStringList{}}),
    [](const ::testing::TestParamInfo<Fallback> &each) { return std::string(each.param.name); });

TEST_F(IdleInhibitorOnPrivateBus, AHoldThatArrivesAfterTheReleaseIsGivenBack)
{
    servePortal();
    auto inhibitor = std::make_unique<rv::IdleInhibitor>(session, system, "Sync running");
    // Released before the portal's reply has been handled, so the portal's Close must still follow
    // once its request is known.
    inhibitor->release(); // the quit comes before the portal's answer
    // Two calls: the portal's Inhibit and then its Request.Close.
    ASSERT_TRUE(waitFor([&] { return desktop.calls().size() == 2; }));
    EXPECT_EQ(desktop.calls().value(1), portalRequestGiven + " org.freedesktop.portal.Request.Close()");
    EXPECT_FALSE(inhibitor->isHeld());
}

// A service that takes the call and never answers is passed over for the next
// one once the answer wait is over, whichever step of the line it is.
enum class Service { Absent, Holds, Silent };

struct SilentService {
    const char *name;
    Service portal, screenSaver, powerManagement, logind;
    Holder holder;
    QStringList released; // what release() sends
};

void PrintTo(const SilentService &each, std::ostream *out)
{
    *out << each.name;
}

class IdleInhibitorPassesOver : public IdleInhibitorOnPrivateBus, public ::testing::WithParamInterface<SilentService> {
protected:
    // Absent registers nothing, so the name is missing from the bus; Silent registers the name but
    // never replies.
    void serve(Service how, const QString &service, const QString &path, const std::function<void()> &holds)
    {
        if (how == Service::Holds)
            holds();
        else if (how == Service::Silent)
            serveSilently(service, path);
    }
};

TEST_P(IdleInhibitorPassesOver, AServiceThatNeverAnswers)
{
    const SilentService &each = GetParam();
    serve(each.portal, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", [this] { servePortal(); });
    serve(each.screenSaver, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
          [this] { serveScreenSaver(); });
    serve(each.powerManagement, "org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
          [this] { servePowerManagement(); });
    serve(each.logind, "org.freedesktop.login1", "/org/freedesktop/login1", [this] { serveLogind(); });

    // Long enough for a service that answers on a busy machine, short enough for a test.
    auto inhibitor = inhibit(each.holder, std::chrono::milliseconds(1500));
    // Every case, even NobodyAnswers, must finish within the wait, because each silent step is
    // passed over.
    EXPECT_TRUE(inhibitor->hasAnswered());
    if (each.holder == Holder::Logind) {
        EXPECT_TRUE(logindLockOpen());
    }
    // The silent portal never replies, yet the inhibitor must close the request it noted once it
    // has moved on to another holder.
    if (each.portal == Service::Silent) {
        ASSERT_FALSE(portalRequestGiven.isEmpty());
        EXPECT_TRUE(waitFor([&] {
            return desktop.calls().contains(portalRequestGiven + " org.freedesktop.portal.Request.Close()");
        })) << "a hold the portal takes late is given back";
    }

    const qsizetype callsBefore = desktop.calls().size();
    inhibitor->release();
    // Uses >= because a late Close for the silent portal may also arrive after callsBefore was
    // taken.
    EXPECT_TRUE(waitFor([&] { return desktop.calls().size() >= callsBefore + each.released.size(); }));
    EXPECT_EQ(desktop.calls().mid(callsBefore), each.released);
}

// With a silent screen saver only power management's cookie comes back at release, and a hold by
// logind releases nothing over the bus.
INSTANTIATE_TEST_SUITE_P(
    Desktops, IdleInhibitorPassesOver,
    ::testing::Values(SilentService{"SilentPortalThenTheSessionHolds", Service::Silent, Service::Holds, Service::Holds,
                                    Service::Holds, Holder::SessionInhibitors,
                                    QStringList{kScreenSaverRelease, kPowerRelease}},
                      SilentService{"SilentScreenSaverPowerManagementHolds", Service::Absent, Service::Silent,
                                    Service::Holds, Service::Holds, Holder::SessionInhibitors,
                                    QStringList{kPowerRelease}},
                      SilentService{"SilentPortalAndSessionThenLogind", Service::Silent, Service::Silent,
                                    Service::Silent, Service::Holds, Holder::Logind, QStringList{}},
                      SilentService{"NobodyAnswers", Service::Silent, Service::Silent, Service::Silent, Service::Silent,
                                    Holder::Nobody, QStringList{}}),
    [](const ::testing::TestParamInfo<SilentService> &each) { return std::string(each.param.name); });
