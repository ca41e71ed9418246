#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <cstring>

// Collects the program's diagnostic lines (the messages of its "rivadur.*"
// logging categories, debug lines included) while it lives; other messages go
// on to the handler that was installed before.
class LogCapture {
public:
    LogCapture() : m_outer(s_current)
    {
        s_current = this;
        m_previousHandler = qInstallMessageHandler(&LogCapture::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("rivadur.*.debug=true"));
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previousHandler);
        s_current = m_outer;
        if (!s_current)
            QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && context.category && std::strncmp(context.category, "rivadur.", 8) == 0)
            s_current->lines << message;
        else if (s_current && s_current->m_previousHandler)
            s_current->m_previousHandler(type, context, message);
    }

    static inline LogCapture *s_current = nullptr;
    LogCapture *m_outer;
    QtMessageHandler m_previousHandler = nullptr;
};
