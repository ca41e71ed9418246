// The receive window's reception: its open and close steps, the status tick
// and the reception commands, each carried out by the reception session and
// shown as it answers.
#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "base/WindowHelpers.h"
#include "reception/FaxSettings.h"
#include "reception/OpenStep.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceiverLinkDriver.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rv {

// ---- Open and close --------------------------------------------------------

void ReceiveWindow::OpenReception()
{
    m_session.awaitSatelliteReports();
    m_currentDrawRatio = 1.0;

    ReceiveBuffers &buffers = ReceiveBuffers::process();
    m_session.attachBuffers(buffers);

    SetDisplayFrame(OpenStep::restoredFrame(DisplayFrame(), m_settings.windows, ScreenLayout::current()));
    m_session.SetOffset(0);
    ShowSlantAndOffset();
    GetSoundDevices();
    displaySettings();
    m_session.applyStoredSettings();

    if (!tryToOpenNativePath(m_settings.saving.saveDirectory))
        Dialogs().message(this, OpenStep::missingSaveFolderText());
    m_session.attachBitmap(buffers);

    InitSdrDxInterface();
    InitAudioUDPInterface();
    if (m_settings.audio.customFilter)
        SetCustomFilter();
}

int ReceiveWindow::MenuBarHeight() const
{
    return menuWidget() ? menuWidget()->sizeHint().height() : 0;
}

QRect ReceiveWindow::DisplayFrame() const
{
    return QRect(geometry().topLeft(), size() - QSize(0, MenuBarHeight()));
}

void ReceiveWindow::SetDisplayFrame(const QRect &frame)
{
    move(frame.topLeft());
    resize(frame.width(), frame.height() + MenuBarHeight());
}

bool ReceiveWindow::Event_CancelClose(bool)
{
    m_links->CloseForWindow(m_session.streamStopText());
    return false;
}

// ---- Settings --------------------------------------------------------------

void ReceiveWindow::UpdateFaxSettings()
{
    m_session.UpdateFaxSettings();
    ShowSlantAndOffset();
}

void ReceiveWindow::ShowSlantAndOffset()
{
    slantLabel->setText(FaxSettings::slantLabelText(m_settings.receive.slantFactor));
    offsetLabel->setText(FaxSettings::from(m_session.fax().offset, m_settings.receive).offsetLabelText());
}

void ReceiveWindow::SetCustomFilter()
{
    m_session.SetCustomFilter();
}

void ReceiveWindow::SetInputGainLevel(double gain)
{
    m_session.setInputGain(gain);
}

// ---- The status tick -----------------------------------------------------------

void ReceiveWindow::statusTick()
{
    Show(m_session.tick({.spectrumColumns = spectrumCanvas->width(),
                         .savedImageCount = int64_t(m_savedImages.images().size()),
                         .savedImageIndex = m_savedImages.position()}));
}

void ReceiveWindow::Show(const ReceptionView &view)
{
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
    if (view.phaseCorrected)
        m_forceInvalidate = 1;
    ShowSlantAndOffset();
    if (!view.clipboard.isNull())
        QGuiApplication::clipboard()->setImage(view.clipboard);
    if (view.inputRowsChanged)
        ShowSoundInputs();
    for (const QString &message : view.messages)
        Dialogs().message(this, message);
}

// ---- Reception commands ------------------------------------------------------

void ReceiveWindow::startClicked()
{
    Show(m_session.start());
}

void ReceiveWindow::stopClicked()
{
    m_session.stop();
}

void ReceiveWindow::clearClicked()
{
    m_session.clear();
    verticalScrollBar->setValue(0);
    faxImageCanvas->update();
}

bool ReceiveWindow::_ControlStart_Action(int64_t)
{
    startButton->click();
    return true;
}

bool ReceiveWindow::_ControlStop_Action(int64_t)
{
    stopButton->click();
    return true;
}

bool ReceiveWindow::_ControlClear_Action()
{
    clearButton->click();
    return true;
}

} // namespace rv
