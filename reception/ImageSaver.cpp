/*
 * Plans and carries out the saving of a received picture. plan turns a request into the time the
 * file is named by, an optional automatic logbook entry, and a target path only when Auto and Auto
 * Save are both on. target picks the save folder, its day sub-folder or the Documents fallback,
 * and numbers the name past existing files. renderReceived makes the picture from the decode
 * bitmap, and writeImage writes it through AtomicFile, logging any failure.
 */
#include "reception/ImageSaver.h"

#include "base/FileType.h"
#include "base/Frequency.h"
#include "base/Log.h"
#include "base/settings/ReceiveSettings.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "reception/ReceptionPolling.h"
#include "reception/SavedImageName.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTimeZone>

#include <cmath>

namespace rv {

namespace {

// A picture saved in the same second as an earlier one (a recording decodes
// far faster than it was sent) is numbered instead of replacing it.
QString unusedPath(const QDir &folder, const QDateTime &receptionUtc, const QString &frequencyText, int64_t saveFormat)
{
    QString path = folder.filePath(SavedImageName::build(receptionUtc, frequencyText, saveFormat));
    // Numbering starts at 2, the unnumbered name counting as the first; the loop stops at the
    // first name no file holds.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(SavedImageName::build(receptionUtc, frequencyText, saveFormat, n));
    return path;
}

void reportNotSaved(const QString &path, const QString &reason)
{
    qCWarning(lcReception).noquote() << QStringLiteral("Image not saved: %1: %2").arg(path, reason);
}

} // namespace

ImageSaver::ImageSaver(UtcClock clock, QString documentsFolder)
    : m_clock(std::move(clock)), m_documentsFolder(std::move(documentsFolder))
{
}

QString ImageSaver::documentsFolder() const
{
    // An empty folder given at construction defers to the user's Documents folder, looked up at
    // each call.
    return m_documentsFolder.isEmpty() ? userDocumentsFolder() : m_documentsFolder;
}

QString ImageSaver::userDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ImageSaver::noSaveFolderYetText(const QString &documentsFolder)
{
    return QStringLiteral("Received pictures are saved in \"%1\" until you choose a folder for them with \"Set "
                          "Image Save Directory...\" (under the File menu).")
        .arg(QDir::toNativeSeparators(documentsFolder));
}

QDateTime ImageSaver::receptionTime(double startTime) const
{
    // A time of 0 or less is unknown and gives the injected clock's now.
    if (startTime <= 0)
        return m_clock().toUTC();
    // The start time is shifted by kUnixToDateSeconds and floored, so any fraction is dropped: 1.9
    // s past a second names the file by that second.
    const auto secondsSince1970 = static_cast<qint64>(std::floor(startTime - ReceptionPolling::kUnixToDateSeconds));
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, QTimeZone::utc());
}

TimestampedSavePlan ImageSaver::plan(const TimestampedSaveRequest &request) const
{
    TimestampedSavePlan plan;
    // A finished picture is named by its finish, one saved early by its start. The log entry is
    // built before the Auto/Auto Save gate is tested, so it is made even when nothing is saved.
    plan.receptionTime = receptionTime(request.finished ? request.finishTime : request.startTime);
    plan.logEntry = logEntry(request, plan.receptionTime);
    if (request.autoMode && request.autoSave)
        plan.target = target(plan.receptionTime, request.frequencyText, request.saveDirectory,
                             request.daySavedDirectory, request.saveFormat);
    return plan;
}

std::optional<AutoLogEntry> ImageSaver::logEntry(const TimestampedSaveRequest &request, const QDateTime &named) const
{
    const double freq = frequencyValue(request.frequencyText);
    // An entry needs auto-logging on, a clicked sked, and a positive value from the typed
    // frequency text; otherwise nothing is logged.
    if (!request.autoLogFromSked || !request.lastClickedSked || freq <= 0)
        return std::nullopt;
    const LogbookRecord &sked = *request.lastClickedSked;
    // The start falls back to the naming time when unknown; the end comes from finishTime, which
    // gives now when it is 0 or less.
    return AutoLogEntry{sked.callsign,
                        sked.station,
                        sked.country,
                        LogbookStore::timestampText(request.startTime > 0 ? receptionTime(request.startTime) : named),
                        LogbookStore::timestampText(receptionTime(request.finishTime)),
                        freq};
}

QString ImageSaver::resolveNativePath(const QString &nativePath)
{
    // Text under 3 characters or a relative path counts as no folder; cleanPath removes "." and
    // ".." parts and doubled separators.
    if (nativePath.size() < 3 || !QDir::isAbsolutePath(nativePath))
        return {};
    return QDir::cleanPath(nativePath);
}

SaveTarget ImageSaver::target(const QDateTime &receptionUtc, const QString &frequencyText, const QString &saveDirectory,
                              bool daySavedDirectory, int64_t saveFormat) const
{
    const QString saveFolder = resolveNativePath(saveDirectory);
    QString folder;
    // A setting that resolves but names no existing directory falls back to Documents, yet logPath
    // stays true; only an unresolvable setting makes it false.
    if (!saveFolder.isEmpty() && QFileInfo(saveFolder).isDir()) {
        folder = saveFolder;
        if (daySavedDirectory) {
            folder = QDir(saveFolder).filePath(SavedImageName::dayFolder(receptionUtc));
            // The day sub-folder is created only under an existing save folder.
            QDir().mkpath(folder);
        }
    } else {
        folder = documentsFolder();
        QDir().mkpath(folder);
    }
    return SaveTarget{unusedPath(QDir(folder), receptionUtc, frequencyText, saveFormat), !saveFolder.isEmpty()};
}

QImage ImageSaver::renderReceived(const QImage &bitmap, int64_t lineCount, int64_t ioc)
{
    // Fewer than 2 lines counts as nothing received.
    if (lineCount < 2 || bitmap.isNull())
        return {};
    // Rows beyond the bitmap were never painted; the picture ends with the bitmap.
    const int rows = static_cast<int>(std::min<int64_t>(lineCount, bitmap.height()));
    // With doubling, the copied rows are stretched to twice their count without smoothing, so each
    // line appears twice.
    const int height = ReceiveSettings::doublesLines(ioc) ? 2 * rows : rows;
    return bitmap.copy(0, 0, bitmap.width(), rows)
        .scaled(bitmap.width(), height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

AtomicWriteResult ImageSaver::writeImage(const QImage &image, const QString &path)
{
    const QByteArray format = pictureFormatOf(QFileInfo(path).fileName());
    // This default reports a name without a picture ending; it is replaced only when
    // pictureFormatOf recognises the ending.
    AtomicWriteResult result{false, QStringLiteral("the name has no .png, .jpg or .jpeg ending")};
    if (!format.isEmpty()) {
        result = AtomicFile::write(path, [&](QIODevice &device) {
            QImageWriter writer(&device, format);
            if (format == "jpeg")
                writer.setQuality(100);
            // An empty string tells AtomicFile::write the content is complete; the writer's error
            // text is returned otherwise.
            return writer.write(image) ? QString() : writer.errorString();
        });
    }
    if (!result)
        reportNotSaved(path, result.error);
    return result;
}

QString ImageSaver::notSavedMessage(const QString &path, const QString &reason, bool logged)
{
    QString text = QStringLiteral("The received picture could not be saved as \"%1\": %2.\n\n"
                                  "It is still on screen: choose another folder with \"Set Image Save "
                                  "Directory...\" and press Save, or copy it with \"Copy Image\".")
                       .arg(QDir::toNativeSeparators(path), reason);
    // The logbook sentence is added only when the reception was logged without its picture.
    if (logged)
        text += QStringLiteral("\n\nThe reception was entered in the logbook without its picture.");
    return text;
}

QString ImageSaver::nothingSavedMessage(bool gated)
{
    // gated means Auto or Auto Save was off; otherwise no picture exists yet.
    return gated ? QStringLiteral("Nothing was saved: Save saves the received picture only while both \"Auto\" and "
                                  "\"Auto Save\" are ticked.")
                 : QStringLiteral("Nothing was saved: no picture has been received yet.");
}

} // namespace rv
