#include "prefs/PreferencesFile.h"

#include "base/Log.h"
#include "base/RegularFile.h"
#include "prefs/PreferencesRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rv {

namespace {
const QString kPreferencesFileName = QStringLiteral("KVS ZO Rivadur Evu Prefs");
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

AtomicWriteResult PreferencesFile::write(const Settings &settings) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const AtomicWriteResult result = AtomicFile::write(m_path, PreferencesRecord::encode(settings));
    if (!result)
        qCWarning(lcPrefs).noquote() << QStringLiteral("Preferences file %1 not written: %2").arg(m_path, result.error);
    return result;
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
