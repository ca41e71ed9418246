#include "prefs/PreferencesFile.h"

#include "base/Log.h"
#include "prefs/PreferencesRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rv {

namespace {
// Far beyond any real record; a damaged file is not read whole into memory.
constexpr qint64 kMaxRecordBytes = 16 * 1024 * 1024;
} // namespace

PreferencesFile::PreferencesFile(QString path) : m_path(std::move(path)) { }

PreferencesFile::ReadOutcome PreferencesFile::read(AppState &state) const
{
    QFile file(m_path);
    if (!file.exists()) {
        PreferencesRecord::applyDefaults(state);
        return ReadOutcome::NoFile;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs).noquote()
            << QStringLiteral("Preferences file %1 not read: %2").arg(m_path, file.errorString());
        return ReadOutcome::Unreadable;
    }
    if (PreferencesRecord::decode(file.read(kMaxRecordBytes), state))
        return ReadOutcome::Whole;
    qCWarning(lcPrefs).noquote()
        << QStringLiteral("Preferences file %1 ends early; later settings keep their values").arg(m_path);
    return ReadOutcome::Truncated;
}

AtomicWriteResult PreferencesFile::write(const AppState &state) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const AtomicWriteResult result = AtomicFile::write(m_path, PreferencesRecord::encode(state));
    if (!result)
        qCWarning(lcPrefs).noquote() << QStringLiteral("Preferences file %1 not written: %2").arg(m_path, result.error);
    return result;
}

} // namespace rv
