#pragma once

#include "base/AtomicFile.h"
#include "base/Settings.h"

#include <QString>

namespace rv {

// The preferences file on disk: reading it into the settings and writing
// them back whole. Where it lies is rv::preferencesFilePath()'s choice.
class PreferencesFile {
public:
    enum class ReadOutcome {
        NoFile,     // nothing there: the defaults were applied
        Whole,      // the whole record was read
        Truncated,  // read as far as it went; later settings kept their values
        Unreadable, // the file could not be opened, or is no file to open (a FIFO, a device); nothing changed
    };

    explicit PreferencesFile(QString path);

    QString path() const { return m_path; }

    // An Unreadable outcome leaves the reason in `why`, when given.
    ReadOutcome read(Settings &settings, QString *why = nullptr) const;
    // Replaces the file atomically: a failed write (a full disk among them)
    // leaves the previous file as it was, and the result says why.
    AtomicWriteResult write(const Settings &settings) const;
    // Removes what a write cut short left beside the file; no other file.
    // Only for the one copy of the program that runs with these settings.
    void removeWhatWritesLeft() const;

private:
    QString replacedPath() const;

    QString m_path;
};

// Where the preferences file "KVS ZO Rivadur Evu Prefs" is read from and
// written to: beside the program when a file of that name lies there (a
// portable install), else in the user's configuration folder. Never the
// working directory: the file holds command lines that the program runs.
QString preferencesFilePath(const QString &programFolder, const QString &configFolder);
// The same for this program's folder and the user's configuration folder.
QString preferencesFilePath();
// The program's folder in the user's configuration folder (~/.config/rivadur).
QString userConfigFolder();

} // namespace rv
