#include "base/AtomicFile.h"

#include <QSaveFile>

#include <algorithm>

#include <unistd.h>

namespace rv {

namespace {

AtomicWriteResult failed(const QString &error)
{
    return {false, error};
}

// What the fill writes into: each write goes on to the save file at once and
// whole. The system may take a write only in part (the disk filled up in its
// middle) and gives no reason then; the rest is tried again, which either
// goes on or fails outright and names the reason. A failure is kept and
// every later write dropped, while the fill is told all went well: an encoder
// writing into the device is never broken off (Qt's PNG and JPEG writers leak
// when their device fails them), and the kept failure decides the outcome.
class WholeWrites final : public QIODevice {
public:
    explicit WholeWrites(QSaveFile &file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        for (qint64 done = 0; done < length && m_failure.isEmpty();) {
            const qint64 written = m_file.write(data + done, length - done);
            if (written <= 0)
                m_failure = m_file.errorString();
            done += std::max<qint64>(written, 0);
        }
        return length;
    }

private:
    QSaveFile &m_file;
    QString m_failure;
};

// Qt 6.4's commit() ignores a failed write, flush or sync and renames the
// damaged file into place; each is checked here first. A failure of the file
// itself comes before what the fill says of it.
QString unwrittenReason(QSaveFile &file, const WholeWrites &device, const QString &fillError)
{
    if (!device.failure().isEmpty())
        return device.failure();
    if (file.error() != QFileDevice::NoError || !file.flush())
        return file.errorString();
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
    // Unbuffered: every write reaches the system while the fill still knows of it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    WholeWrites device(file);
    const QString error = unwrittenReason(file, device, fill(device));
    if (!error.isEmpty()) {
        file.cancelWriting();
        return failed(error);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {true, QString()};
}

} // namespace rv
