#pragma once

#include "app/AppState.h"

#include <QString>
#include <QStringList>

namespace rv {

// The preferences file on disk: where it is, reading it into the settings and
// writing them back whole.
class PreferencesFile {
public:
    static const QString kFileName;

    enum class ReadOutcome {
        NoFile,     // nothing there: the defaults were applied
        Whole,      // the whole record was read
        Truncated,  // read as far as it went; later settings kept their values
        Unreadable, // the file could not be opened; nothing changed
    };

    explicit PreferencesFile(QString path);

    // The folders searched, in order: the program's own folder, then the
    // user's configuration folder.
    static QStringList standardFolders();
    // The file in the first folder that holds one; else the file in the last
    // folder, where a first write creates it.
    static QString locate(const QStringList &folders);

    // The file the program uses: looked up in the standard folders.
    static PreferencesFile standard() { return PreferencesFile(locate(standardFolders())); }

    QString path() const { return m_path; }

    ReadOutcome read(AppState &state) const;
    // Replaces the file atomically: a failed write leaves the previous file
    // as it was. Returns false (and reports why) when the file was not written.
    bool write(const AppState &state) const;

private:
    QString m_path;
};

} // namespace rv
