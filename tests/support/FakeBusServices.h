#pragma once

// Stand-ins for desktop services on a message bus of the test's own.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

// A dbus-daemon of our own for the length of a test; at a socket of the
// test's choice, or one it chooses itself.
struct PrivateBus {
    QProcess daemon;
    QString address;

    explicit PrivateBus(const QString &socketPath = {})
    {
        QStringList arguments{"--session", "--nofork", "--print-address=1"};
        if (!socketPath.isEmpty())
            arguments << "--address=unix:path=" + socketPath;
        daemon.start("dbus-daemon", arguments);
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

// One line per call a service received: "<path> <interface>.<member>(<arguments>)",
// strings quoted, a dictionary as {key: value} in key order.
inline QString describeBusArgument(const QVariant &argument)
{
    if (argument.userType() == qMetaTypeId<QDBusArgument>()) {
        const QVariantMap map = qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
        QStringList entries;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries << QStringLiteral("%1: %2").arg(it.key(), describeBusArgument(it.value()));
        return QStringLiteral("{%1}").arg(entries.join(QStringLiteral(", ")));
    }
    if (argument.userType() == QMetaType::QString)
        return QStringLiteral("'%1'").arg(argument.toString());
    return argument.toString();
}

inline QString describeBusCall(const QDBusMessage &call)
{
    QStringList arguments;
    for (const QVariant &argument : call.arguments())
        arguments << describeBusArgument(argument);
    return QStringLiteral("%1 %2.%3(%4)")
        .arg(call.path(), call.interface(), call.member(), arguments.join(QStringLiteral(", ")));
}

// Serves well-known names on a connection of its own, in a thread of its own,
// so that the code under test may block on an answer. Each service answers
// the calls to its object path and the paths below it through a function; an
// invalid message from it means no answer at all (the call then times out).
class FakeBusServices {
public:
    using Answer = std::function<QDBusMessage(const QDBusMessage &call, const QDBusConnection &bus)>;

    explicit FakeBusServices(const QString &address, const QString &name = QStringLiteral("fake-desktop"))
        : m_name(name), m_bus(QDBusConnection::connectToBus(address, name))
    {
        m_thread.start();
    }
    ~FakeBusServices()
    {
        for (const auto &object : m_objects)
            m_bus.unregisterObject(object->path);
        for (const QString &service : m_services)
            m_bus.unregisterService(service);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(m_name);
    }

    bool isConnected() const { return m_bus.isConnected(); }

    bool serve(const QString &service, const QString &path, Answer answer)
    {
        auto object = std::make_unique<ServiceObject>(*this, path, std::move(answer));
        if (!m_bus.registerVirtualObject(path, object.get(), QDBusConnection::SubPath))
            return false;
        object->moveToThread(&m_thread);
        m_objects.push_back(std::move(object));
        if (!m_services.contains(service)) {
            if (!m_bus.registerService(service))
                return false;
            m_services << service;
        }
        return true;
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    class ServiceObject : public QDBusVirtualObject {
    public:
        ServiceObject(FakeBusServices &services, const QString &objectPath, Answer answerCall)
            : owner(services), path(objectPath), answer(std::move(answerCall))
        {
        }
        QString introspect(const QString &) const override { return {}; }
        bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
        {
            {
                QMutexLocker lock(&owner.m_mutex);
                owner.m_calls << describeBusCall(message);
            }
            const QDBusMessage reply = answer(message, connection);
            if (reply.type() != QDBusMessage::InvalidMessage)
                connection.send(reply);
            return true;
        }

        FakeBusServices &owner;
        const QString path;
        const Answer answer;
    };

    QString m_name;
    QDBusConnection m_bus;
    QThread m_thread;
    std::vector<std::unique_ptr<ServiceObject>> m_objects;
    QStringList m_services;
    mutable QMutex m_mutex;
    QStringList m_calls;
};
