#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace rv {

// What replacing a file came to.
struct AtomicWriteResult {
    bool written = false;
    QString error; // why the file was not replaced

    explicit operator bool() const { return written; }
};

// Replaces a file whole or not at all. The new content goes to a temporary
// file beside it; every write, the final flush and the sync to disk are
// checked, and only then is the temporary file renamed over the old one. On
// any failure (a full disk among them) the old file stays as it was, or no
// file appears, and the result says why.
class AtomicFile {
public:
    // Writes the new content into `device`; returns an error text, empty when
    // everything was written.
    using Fill = std::function<QString(QIODevice &device)>;

    static AtomicWriteResult write(const QString &path, const QByteArray &bytes);
    static AtomicWriteResult write(const QString &path, const Fill &fill);
};

} // namespace rv
