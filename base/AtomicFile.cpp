#include "base/AtomicFile.h"

#include <QSaveFile>

#include <unistd.h>

namespace rv {

namespace {

AtomicWriteResult failed(const QString &error)
{
    return {false, error};
}

// Why writing into the save file failed. The system may take a write only in
// part (the disk filled up in its middle) and then gives no reason; a second
// attempt at the rest fails outright and names it.
QString writeFailure(QSaveFile &file)
{
    file.flush();
    return file.errorString();
}

// QSaveFile buffers what it is given, so a full disk may show only when the
// buffer is flushed, and Qt 6.4's commit() ignores a failed flush and a failed
// sync and renames the damaged file into place. Both are checked here first.
QString unwrittenReason(QSaveFile &file, const QString &fillError)
{
    if (file.error() != QFileDevice::NoError || !file.flush())
        return writeFailure(file);
    if (!fillError.isEmpty())
        return fillError;
    if (::fsync(file.handle()) != 0)
        return qt_error_string(errno);
    return {};
}

} // namespace

AtomicWriteResult AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    return write(path, [&bytes](QIODevice &device) {
        return device.write(bytes) == bytes.size() ? QString() : device.errorString();
    });
}

AtomicWriteResult AtomicFile::write(const QString &path, const Fill &fill)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QString error = unwrittenReason(file, fill(file));
    if (!error.isEmpty()) {
        file.cancelWriting();
        return failed(error);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {true, QString()};
}

} // namespace rv
