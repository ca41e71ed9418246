#pragma once

// What every Qt harness shares: one application object for the run, quiet
// logging, and a temporary folder of its own for the files it writes.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace fuzz {

// The program's warnings about bad input are expected by the thousand; a
// fatal message still ends the run as a crash.
inline void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg)
        std::abort();
}

// The run's application object; with `widgets`, one that can make windows,
// on the offscreen platform so that none is ever shown.
inline void startQt(bool widgets = false)
{
    static int argc = 1;
    static char name[] = "rivadur-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = [&]() -> QCoreApplication * {
        qInstallMessageHandler(dropMessages);
        if (!widgets)
            return new QCoreApplication(argc, argv);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// `bytes` written to `name` in the run's temporary folder; its path.
inline QString scratchFile(const QString &name, const QByteArray &bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort(); // the harness cannot do its work: stop rather than report nonsense
    return path;
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace fuzz
