// The receive window's commands for saving received images, viewing saved
// ones and copying the picture shown.
#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "receive/FaxImageView.h"
#include "receive/ImageCopy.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace rv {

void ReceiveWindow::saveClicked()
{
    // The view may carry a message for a failed save, which showView puts in a dialog.
    showView(m_session.saveNow());
}

bool ReceiveWindow::saveTimestampedImageCommand()
{
    // Clicking the button makes the menu command follow the same path as the Save button.
    saveButton->click();
    return true;
}

void ReceiveWindow::rememberBroadcastForLogging(const LogbookRecord &broadcast)
{
    m_session.rememberBroadcastForLogging(broadcast);
}

bool ReceiveWindow::chooseSaveFolderCommand()
{
    // A stored folder that no longer exists is not offered as the start of the dialog; an empty
    // start is offered instead.
    const QString current = ImageSaver::resolveNativePath(m_settings.saving.saveDirectory);
    const QString start = QFileInfo(current).isDir() ? current : QString();
    const QString chosen = dialogLayer().selectFolder(this, QStringLiteral("Receive Image Directory"), start);
    // An empty answer, as when the dialog is cancelled, leaves the stored folder unchanged; a
    // chosen folder is stored with the platform's separators.
    if (!chosen.isEmpty())
        m_settings.saving.saveDirectory = QDir::toNativeSeparators(chosen);
    return true;
}

bool ReceiveWindow::viewSavedImagesCommand()
{
    m_savedImages.toggleViewing(m_settings.saving.saveDirectory);
    // The menu item is made checkable on each call, and its check mark follows the browser's
    // switchedOn state.
    QAction *item = menuCommandAction("EditViewSavedImages");
    item->setCheckable(true);
    item->setChecked(m_savedImages.switchedOn());
    faxImageCanvas->update();
    return true;
}

// Another picture takes the whole canvas: nothing of the one before may stay
// under it.
bool ReceiveWindow::viewNextSavedImageCommand()
{
    m_savedImages.next();
    faxImageCanvas->update();
    return true;
}

bool ReceiveWindow::viewPreviousSavedImageCommand()
{
    m_savedImages.previous();
    faxImageCanvas->update();
    return true;
}

void ReceiveWindow::paintSavedImage(QPainter &g)
{
    const QImage image = m_savedImages.currentImage();
    // With no image to show, the canvas is filled with the window colour, so the canvas never
    // keeps what it drew before.
    if (image.isNull()) {
        g.fillRect(faxImageCanvas->rect(), palette().color(QPalette::Window));
        return;
    }
    const DisplayOptions options = currentDisplayOptions();
    // A turned saved image shows at most its first 10000 rows, as the live picture does.
    const int64_t rows =
        options.rotation == 0 ? image.height() : std::min<int64_t>(image.height(), FaxImageView::kMaxTurnedRows);
    FaxImageView::paint(g, faxImageCanvas->size(), palette().color(QPalette::Window), image, rows, options);
}

bool ReceiveWindow::copyImageCommand()
{
    const QImage viewed = m_savedImages.currentImage();
    // The copy is built from the live picture and its line count together with any saved image
    // being viewed, the rotation row, the zoom and the index of cooperation.
    const QImage copy = ImageCopy::build(m_session.fax().picture, m_session.fax().lineCount, viewed, m_rotationRow,
                                         m_settings.receive.zoomFactor, m_settings.receive.indexOfCooperation);
    // A null copy leaves the clipboard as it was.
    if (!copy.isNull())
        QGuiApplication::clipboard()->setImage(copy);
    return true;
}

} // namespace rv
