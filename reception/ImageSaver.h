#pragma once

#include "base/AtomicFile.h"
#include "base/UtcClock.h"
#include "base/settings/SavingSettings.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace rv {

class LogbookRecord;

// A logbook entry the timestamped save adds before it decides whether to save.
struct AutoLogEntry {
    QString callsign;
    QString station;
    QString country;
    QString timestamp;
    QString timestampEnd;
    double freq = 0.0;
};

// Where a save writes its file.
struct SaveTarget {
    QString path;
    // True when the file lies in the save folder (or its day sub-folder), or in
    // Documents because the save folder is gone; false when the save folder
    // setting could not be resolved at all.
    bool logPath = false;
};

// What the receive window knows when it saves a picture. A picture saved as
// it finishes is named by its finish, one saved before its end by its start
// (by now when that is not known); its logbook entry runs from its start (its
// name's time when that is not known) to its finish (now before its end).
struct TimestampedSaveRequest {
    double startTime = 0;    // seconds since 1904-01-01, UTC; 0 or less: not known
    bool finished = false;   // saved as it finishes
    double finishTime = 0;   // the same seconds; 0 or less: now
    QString frequencyText{}; // the frequency field as typed
    bool autoMode = false;   // "Auto"
    bool autoSave = false;   // "Auto Save"
    bool autoLogFromSked = false;
    const LogbookRecord *lastClickedSked = nullptr;
    QString saveDirectory{};
    bool daySavedDirectory = false;
    int64_t saveFormat = kSaveFormatJpeg; // JPEG, otherwise PNG
};

// The decisions of one timestamped save, in the order they are carried out.
struct TimestampedSavePlan {
    QDateTime receptionTime;              // UTC, the time the file is named by
    std::optional<AutoLogEntry> logEntry; // added first, whatever follows
    std::optional<SaveTarget> target;     // absent: the Auto/Auto Save gate is closed
};

// Saving received images: the timestamped name and folder, the picture made
// from the decoded lines, and a write that never leaves a half-written file.
class ImageSaver {
public:
    // `documentsFolder` is the fallback folder; empty means the user's Documents folder.
    explicit ImageSaver(UtcClock clock = systemUtcClock(), QString documentsFolder = {});

    TimestampedSavePlan plan(const TimestampedSaveRequest &request) const;
    // The reception time of a start time in seconds since 1904-01-01 (now for 0 or less).
    QDateTime receptionTime(double startTime) const;
    // Chooses (and creates where needed) the folder and names the file.
    SaveTarget target(const QDateTime &receptionUtc, const QString &frequencyText, const QString &saveDirectory,
                      bool daySavedDirectory, int64_t saveFormat) const;
    QString documentsFolder() const;
    // The user's Documents folder, where pictures go while no save folder is usable.
    static QString userDocumentsFolder();
    // What a first start tells a user who has chosen no folder for the
    // pictures yet: where they go meanwhile.
    static QString noSaveFolderYetText(const QString &documentsFolder);

    // The absolute path of a typed folder path, or empty when it cannot name one.
    static QString resolveNativePath(const QString &nativePath);
    // Rows 0 .. lineCount-1 of the decode bitmap, doubled in height at IOC 288;
    // a null image for fewer than 2 lines.
    static QImage renderReceived(const QImage &bitmap, int64_t lineCount, int64_t ioc);
    // Writes PNG or JPEG (quality 100) by the name's extension, whole or not
    // at all: a failure (a full disk among them) goes to the diagnostic log,
    // leaves an existing file untouched and is returned with its reason.
    static AtomicWriteResult writeImage(const QImage &image, const QString &path);
    // What the user is told when a received picture could not be saved;
    // `logged` when the reception was entered in the logbook all the same.
    static QString notSavedMessage(const QString &path, const QString &reason, bool logged);
    // What the user who pressed Save is told when nothing was saved: Auto or
    // Auto Save is off (`gated`), or no picture has been received yet.
    static QString nothingSavedMessage(bool gated);

private:
    std::optional<AutoLogEntry> logEntry(const TimestampedSaveRequest &request, const QDateTime &named) const;

    UtcClock m_clock;
    QString m_documentsFolder;
};

} // namespace rv
