/*
 * Answers, before any open, whether a path may be read: stat decides, and only a path that exists
 * and is not a regular file gets a refusal that names its kind.
 */
#include "base/RegularFile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace rv {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("no regular file");
}

} // namespace

std::optional<QString> refusalToRead(const QString &path)
{
    struct stat status = {};
    // A failed stat answers nothing, which leaves the open that follows to report why.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    return QStringLiteral("%1 is %2, not a file; it was not read.")
        .arg(QDir::toNativeSeparators(path), kindOf(status.st_mode));
}

} // namespace rv
