// The receive window's commands for saving received images, viewing saved
// ones and copying the picture shown.
#include "receive/Window1.h"

#include "base/Dialogs.h"
#include "base/Log.h"
#include "logbook/DatabaseRecordsClass.h"
#include "logbook/LogbookStore.h"
#include "receive/FaxImageView.h"
#include "receive/ImageCopy.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace rv {

void Window1::PushButtonSave_Action()
{
    // The file is named from the start time of the fax now being received.
    SaveCurrentFaxImageWithTimestampFilename(m_fax.startTime);
}

bool Window1::_FileSaveTimestampedImage_Action()
{
    PushButtonSave()->click();
    return true;
}

void Window1::SaveCurrentFaxImageWithTimestampFilename(double startTime)
{
    // The request gathers the switches as the boxes show them, the broadcast last picked from the
    // schedule (null when none) and the save folders and format; ImageSaver plans the log entry
    // and the target path from it.
    TimestampedSaveRequest request;
    request.startTime = startTime;
    request.frequencyText = TextFieldFrequency()->text();
    request.autoMode = CheckBoxAutoMode()->isChecked();
    request.autoSave = CheckBoxAutoSave()->isChecked();
    request.autoLogFromSked = m_settings.schedule.prefsAutoLogFromSked;
    request.lastClickedSked = m_lastClickedSked.get();
    request.saveDirectory = m_settings.saving.prefsSaveDirectory;
    request.daySavedDirectory = m_settings.saving.prefsDaySavedDirectory;
    request.saveFormat = m_settings.saving.prefsSaveFormat;
    const TimestampedSavePlan plan = m_imageSaver.plan(request);

    // The log entry is added before the save, and also when the plan has no target.
    if (const auto &entry = plan.logEntry)
        m_logbook.DatabaseAddLog(entry->callsign, entry->station, entry->country, entry->timestamp, entry->timestampEnd,
                                 entry->freq, QString());
    if (!plan.target)
        return;
    if (plan.target->logPath)
        qCDebug(lcReception).noquote() << QStringLiteral("NativePath ") + QDir::toNativeSeparators(plan.target->path);
    const std::optional<AtomicWriteResult> saved = SaveCurrentFaxImage(plan.target->path);
    // No value means there was no picture to save, and no message is shown.
    if (!saved)
        return;
    // The picture stays on screen and can still be saved elsewhere; a failed
    // write gets no position trailer.
    if (!*saved)
        Dialogs().message(this,
                          ImageSaver::notSavedMessage(plan.target->path, saved->error, plan.logEntry.has_value()));
    else if (m_settings.receive.prefsFaxType == kFaxTypeSatellite)
        SatModeAppendPositionInfo(plan.target->path);
}

std::optional<AtomicWriteResult> Window1::SaveCurrentFaxImage(const QString &path)
{
    // Rendered from the lines received so far using the IOC; a null picture means nothing has been
    // received.
    const QImage picture = ImageSaver::renderReceived(m_fax.picture, m_fax.lineCount, m_settings.receive.prefsFaxIOC);
    if (picture.isNull())
        return std::nullopt;
    // The clipboard copy is made before the write, so it happens even when the write fails.
    if (m_settings.saving.prefsAutoCopyToClipboard)
        QGuiApplication::clipboard()->setImage(picture);
    return ImageSaver::writeImage(picture, path);
}

void Window1::rememberBroadcastForLogging(const DatabaseRecordsClass &broadcast)
{
    // A copy of the record is held, so later changes to the caller's record do not reach the log
    // entry.
    m_lastClickedSked = std::make_shared<DatabaseRecordsClass>(broadcast);
}

bool Window1::_FileSetImageSaveDirectory_Action()
{
    const QString current = ImageSaver::resolveNativePath(m_settings.saving.prefsSaveDirectory);
    // The folder dialog starts at the current folder only when it exists as a directory.
    const QString start = QFileInfo(current).isDir() ? current : QString();
    const QString chosen = Dialogs().selectFolder(this, QStringLiteral("Receive Image Directory"), start);
    if (!chosen.isEmpty())
        m_settings.saving.prefsSaveDirectory = QDir::toNativeSeparators(chosen);
    return true;
}

bool Window1::_EditViewSavedImages_Action()
{
    QAction *item = MenuCommandAction("EditViewSavedImages");
    item->setCheckable(true);
    // The menu check mark holds the state: it is flipped here and passed, with the save folder, to
    // m_savedImages.
    item->setChecked(!item->isChecked());
    m_savedImages.viewSavedImages(item->isChecked(), m_settings.saving.prefsSaveDirectory);
    FaxImageCanvas()->update();
    return true;
}

// Another picture takes the whole canvas: nothing of the one before may stay
// under it.
bool Window1::_EditViewNextSavedImage_Action()
{
    m_savedImages.next();
    FaxImageCanvas()->update();
    return true;
}

bool Window1::_EditViewPreviousSavedImage_Action()
{
    m_savedImages.previous();
    FaxImageCanvas()->update();
    return true;
}

void Window1::PaintSavedImage(QPainter &g)
{
    // A null image, when nothing is being shown, is painted as a plain window-coloured canvas.
    const QImage image = m_savedImages.currentImage();
    if (image.isNull()) {
        g.fillRect(FaxImageCanvas()->rect(), palette().color(QPalette::Window));
        return;
    }
    const DisplayOptions options = CurrentDisplayOptions();
    // A turned saved image shows at most its first 10000 rows, as the live picture does.
    const int64_t rows =
        options.rotation == 0 ? image.height() : std::min<int64_t>(image.height(), FaxImageView::kMaxTurnedRows);
    FaxImageView::paint(g, FaxImageCanvas()->size(), palette().color(QPalette::Window), image, rows, options);
}

bool Window1::_EditCopyImage_Action()
{
    const QImage viewed = m_savedImages.currentImage();
    // The live picture and the saved image being viewed (null when none) both go to ImageCopy,
    // along with the rotation row, zoom and IOC; a null result leaves the clipboard as it was.
    const QImage copy = ImageCopy::build(m_fax.picture, m_fax.lineCount, viewed, PopupMenuRotation()->currentIndex(),
                                         m_settings.receive.prefsZoom, m_settings.receive.prefsFaxIOC);
    if (!copy.isNull())
        QGuiApplication::clipboard()->setImage(copy);
    return true;
}

} // namespace rv
