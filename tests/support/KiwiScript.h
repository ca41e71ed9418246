#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes a shell script named kiwirecorder.sh into `folder` and answers the
// KiwiSDR command prefix that runs it (empty when it could not be written).
inline QString kiwiScriptPrefix(const QTemporaryDir &folder, const QByteArray &body)
{
    QFile script(folder.filePath(QStringLiteral("kiwirecorder.sh")));
    if (!script.open(QIODevice::WriteOnly) || script.write(body) != body.size())
        return {};
    return QStringLiteral("/bin/sh '") + script.fileName() + QLatin1Char('\'');
}
