#pragma once

#include "app/AppState.h"
#include "base/AtomicFile.h"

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
        Unreadable, // the file could not be opened; nothing changed
    };

    explicit PreferencesFile(QString path);

    QString path() const { return m_path; }

    ReadOutcome read(AppState &state) const;
    // Replaces the file atomically: a failed write (a full disk among them)
    // leaves the previous file as it was, and the result says why.
    AtomicWriteResult write(const AppState &state) const;

private:
    QString m_path;
};

} // namespace rv
