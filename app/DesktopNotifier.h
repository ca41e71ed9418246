#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Posts desktop notifications through the freedesktop notification service
// on the session bus. Where no such service answers, nothing is shown and the
// program carries on; the failure only reaches the diagnostic sink.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // The alert sound asked of the notification service.
    static const QString kSoundName;

    explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Posts one notification at once: the title as its summary, the subtitle
    // and the text as its body, with the program's desktop entry and icon.
    void deliverNotification(const QString &title, const QString &subtitle, const QString &text);

    // The body as the service takes it: markup characters escaped, the
    // subtitle on the first line.
    static QString body(const QString &subtitle, const QString &text);

private:
    QDBusConnection m_bus;
};
