#include "prefs/PreferencesFile.h"

#include "base/Log.h"
#include "base/RegularFile.h"
#include "prefs/PreferencesRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

namespace rv {

namespace {
const QString kPreferencesFileName = QStringLiteral("KVS ZO Rivadur Evu Prefs");
// A write goes whole to this name beside the file, and then replaces the file.
// What a write cut short (a kill, a power cut) leaves behind, this file or
// the temporary file it is written through (its name, a dot and six
// letters), thus bears a name that only this program gives.
const QString kStagedSuffix = QStringLiteral(".writing");
// Far beyond any real record; a damaged file is not read whole into memory.
constexpr qint64 kMaxRecordBytes = 16 * 1024 * 1024;
} // namespace

PreferencesFile::PreferencesFile(QString path) : m_path(std::move(path)) { }

PreferencesFile::ReadOutcome PreferencesFile::read(Settings &settings, QString *why) const
{
    QFile file(m_path);
    if (!file.exists()) {
        PreferencesRecord::applyDefaults(settings);
        return ReadOutcome::NoFile;
    }
    const std::optional<QString> refusal = refusalToRead(m_path);
    if (refusal || !file.open(QIODevice::ReadOnly)) {
        const QString reason = refusal ? *refusal : file.errorString();
        qCWarning(lcPrefs).noquote() << QStringLiteral("Preferences file %1 not read: %2").arg(m_path, reason);
        if (why)
            *why = reason;
        return ReadOutcome::Unreadable;
    }
    if (PreferencesRecord::decode(file.read(kMaxRecordBytes), settings))
        return ReadOutcome::Whole;
    qCWarning(lcPrefs).noquote()
        << QStringLiteral("Preferences file %1 ends early; later settings keep their values").arg(m_path);
    return ReadOutcome::Truncated;
}

// The file a link points to is the one replaced, as it always was.
QString PreferencesFile::replacedPath() const
{
    const QString target = QFileInfo(m_path).canonicalFilePath();
    return target.isEmpty() ? m_path : target;
}

AtomicWriteResult PreferencesFile::write(const Settings &settings) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QString target = replacedPath();
    const QString staged = target + kStagedSuffix;
    AtomicWriteResult result = AtomicFile::write(staged, PreferencesRecord::encode(settings));
    if (result) {
        if (QFileInfo::exists(target))
            QFile::setPermissions(staged, QFile::permissions(target));
        if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
            result = {false, qt_error_string(errno)};
            QFile::remove(staged);
        }
    }
    if (!result)
        qCWarning(lcPrefs).noquote() << QStringLiteral("Preferences file %1 not written: %2").arg(m_path, result.error);
    return result;
}

void PreferencesFile::removeWhatWritesLeft() const
{
    const QFileInfo target(replacedPath());
    const QString staged = target.fileName() + kStagedSuffix;
    const QRegularExpression leftOver(QStringLiteral("^%1(\\.[A-Za-z]{6})?$").arg(QRegularExpression::escape(staged)));
    const QFileInfoList candidates =
        target.dir().entryInfoList({staged + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &candidate : candidates) {
        if (!leftOver.match(candidate.fileName()).hasMatch())
            continue;
        if (QFile::remove(candidate.filePath()))
            qCDebug(lcPrefs).noquote()
                << QStringLiteral("Removed %1, left by a write cut short").arg(candidate.filePath());
    }
}

QString preferencesFilePath(const QString &programFolder, const QString &configFolder)
{
    if (QDir::isAbsolutePath(programFolder)) {
        const QString beside = QDir(programFolder).filePath(kPreferencesFileName);
        if (QFileInfo::exists(beside))
            return beside;
    }
    return QDir(configFolder).filePath(kPreferencesFileName);
}

QString preferencesFilePath()
{
    return preferencesFilePath(QCoreApplication::applicationDirPath(), userConfigFolder());
}

QString userConfigFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("rivadur"));
}

} // namespace rv
