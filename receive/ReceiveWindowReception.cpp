// The receive window's reception: its open and close steps, the status tick
// and the reception commands, each carried out by the reception session and
// shown as it answers.
#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "reception/FaxSettings.h"
#include "reception/OpenStep.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceiverLinkDriver.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rv {

// ---- Open and close --------------------------------------------------------

void ReceiveWindow::openReception()
{
    // Set up before the receiver link opens below, because that link's satellite reports reach the
    // satellite tracking through takeSatellitePosition.
    m_session.satellite().awaitReports();
    // Starts at scale 1, the ratio drawRatio reports until a picture paint records another.
    m_currentDrawRatio = 1.0;

    // The buffers are shared process-wide; the session takes them now, but their bitmap only after
    // the stored settings are applied below.
    ReceiveBuffers &buffers = ReceiveBuffers::process();
    m_session.attachBuffers(buffers);

    // The stored frame, adjusted to the current screen layout, is the content area without the
    // menu bar; setDisplayFrame adds the bar back.
    setDisplayFrame(OpenStep::restoredFrame(displayFrame(), m_settings.windows, ScreenLayout::current()));
    // The offset is zeroed before the labels are shown, so the offset label starts from 0.
    m_session.setOffset(0);
    showSlantAndOffset();
    listSoundDevices();
    displaySettings();
    m_session.applyStoredSettings();
    m_session.attachBitmap(buffers);

    // The link opens only after the settings and the bitmap are in place; a problem opening the
    // audio stream is shown in a dialog and does not stop the open step.
    openReceiverLink();
    openAudioStream();
    if (m_settings.audio.customFilter)
        applyCustomFilter();
}

int ReceiveWindow::menuBarHeight() const
{
    // With no menu widget the bar counts as 0 pixels high.
    return menuWidget() ? menuWidget()->sizeHint().height() : 0;
}

QRect ReceiveWindow::displayFrame() const
{
    // For example, an 876 x 740 window under a 30-pixel menu bar gives a frame of 876 x 710 at the
    // window's top-left.
    return QRect(geometry().topLeft(), size() - QSize(0, menuBarHeight()));
}

void ReceiveWindow::setDisplayFrame(const QRect &frame)
{
    move(frame.topLeft());
    // The inverse of displayFrame: the same 876 x 710 frame under a 30-pixel bar becomes an 876 x
    // 740 window.
    resize(frame.width(), frame.height() + menuBarHeight());
}

void ReceiveWindow::closeStep(bool)
{
    // Whether the program is quitting is ignored; the links close the same way in both cases.
    m_links->closeForWindow(m_session.input().streamStopText());
}

// ---- Settings --------------------------------------------------------------

void ReceiveWindow::applyFaxSettings()
{
    m_session.applyFaxSettings();
    // Run after the settings are applied, so the labels show the new slant and offset.
    showSlantAndOffset();
}

void ReceiveWindow::showSlantAndOffset()
{
    slantLabel->setText(FaxSettings::slantLabelText(m_settings.receive.slantFactor));
    offsetLabel->setText(FaxSettings::from(m_session.fax().offset, m_settings.receive).offsetLabelText());
}

void ReceiveWindow::applyCustomFilter()
{
    m_session.applyCustomFilter();
}

void ReceiveWindow::setInputGainLevel(double gain)
{
    m_session.input().setGain(gain);
}

// ---- The status tick -----------------------------------------------------------

void ReceiveWindow::statusTick()
{
    // The session gets the spectrum's width in columns and the saved-image count and position, and
    // answers with a view.
    showView(m_session.tick({.spectrumColumns = spectrumCanvas->width(),
                             .savedImageCount = int64_t(m_savedImages.images().size()),
                             .savedImageIndex = m_savedImages.position()}));
}

void ReceiveWindow::showView(const ReceptionView &view)
{
    // Each part of the view acts only when it is set, except the slant and offset labels, which
    // are refreshed on every view.
    if (view.inputLevel)
        inputLevelBar->setValue(int(*view.inputLevel));
    if (view.spectrumFetched)
        spectrumCanvas->update();
    if (!view.title.isEmpty())
        setWindowTitle(view.title);
    if (view.scrollToTop)
        verticalScrollBar->setValue(0);
    if (view.repaintPicture)
        faxImageCanvas->update();
    // A phase correction asks the refresh for exactly one whole-picture repaint; a later
    // correction sets it back to 1 and never adds to it.
    if (view.phaseCorrected)
        m_owedRepaints = 1;
    showSlantAndOffset();
    if (!view.clipboard.isNull())
        QGuiApplication::clipboard()->setImage(view.clipboard);
    if (view.inputRowsChanged)
        showSoundInputs();
    // Every message gets its own dialog, in the order the session gave them.
    for (const QString &message : view.messages)
        dialogLayer().message(this, message);
}

// ---- Reception commands ------------------------------------------------------

void ReceiveWindow::startClicked()
{
    showView(m_session.start());
}

void ReceiveWindow::stopClicked()
{
    // Stopping shows no view.
    m_session.stop();
}

void ReceiveWindow::clearClicked()
{
    m_session.clear();
    // After clearing, the picture scrolls back to its top and repaints, so nothing of the old
    // lines stays on screen.
    verticalScrollBar->setValue(0);
    faxImageCanvas->update();
}

bool ReceiveWindow::startCommand(int64_t)
{
    // Clicking the button runs its clicked handler, so the menu command and the button take one
    // path; the index is ignored and the command always reports that it was carried out.
    startButton->click();
    return true;
}

bool ReceiveWindow::stopCommand(int64_t)
{
    stopButton->click();
    return true;
}

bool ReceiveWindow::clearCommand()
{
    clearButton->click();
    return true;
}

} // namespace rv
