// The receive window's reception: its open and close steps, the status tick
// and the reception commands, each carried out by the reception session and
// shown as it answers.
#include "receive/Window1.h"

#include "base/Dialogs.h"
#include "base/WindowHelpers.h"
#include "reception/EngineClient.h"
#include "reception/FaxSettings.h"
#include "reception/OpenStep.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceiverLinkDriver.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rv {

// ---- Open and close --------------------------------------------------------

void Window1::OpenReception()
{
    m_session.satellite().awaitReports();
    // Drawing starts at a ratio of 1 until the first live paint returns its own.
    m_currentDrawRatio = 1.0;
    ForceStartSoundInput();

    ReceiveBuffers &buffers = ReceiveBuffers::process();
    // The buffers are attached here, before the frame and settings are applied; the bitmap is
    // attached from the same buffers only after the save folder check.
    m_session.attachBuffers(buffers);

    // The frame stored in the settings is restored as OpenStep judges it against the current
    // screens.
    SetDisplayFrame(OpenStep::restoredFrame(DisplayFrame(), m_settings.windows, ScreenLayout::current()));
    audioInput().audioStreamRate = OpenStep::kStreamRate;
    // A new reception starts with no offset, and the labels show that before the settings are
    // displayed.
    m_session.SetOffset(0);
    ShowSlantAndOffset();
    GetSoundDevices();
    displaySettings();
    m_session.applyStoredSettings();

    // A save folder that cannot be opened only brings a message; opening goes on.
    if (!tryToOpenNativePath(m_settings.saving.saveDirectory))
        Dialogs().message(this, OpenStep::missingSaveFolderText());
    m_session.attachBitmap(buffers);

    InitSdrDxInterface();
    InitAudioUDPInterface();
    // The custom filter is set only when the audio settings ask for it.
    if (m_settings.audio.customFilter)
        SetCustomFilter();
}

int Window1::MenuBarHeight() const
{
    // Gives 0 when the window has no menu widget.
    return menuWidget() ? menuWidget()->sizeHint().height() : 0;
}

QRect Window1::DisplayFrame() const
{
    // The frame leaves out the menu bar: a window 600 high with a 20-high menu bar gives a frame
    // 580 high. SetDisplayFrame adds the height back, so the two match.
    return QRect(geometry().topLeft(), size() - QSize(0, MenuBarHeight()));
}

void Window1::SetDisplayFrame(const QRect &frame)
{
    move(frame.topLeft());
    resize(frame.width(), frame.height() + MenuBarHeight());
}

bool Window1::Event_CancelClose(bool)
{
    const InputState &input = audioInput();
    // While audio is streaming, the driver gets the channel string with "staud:0" appended;
    // otherwise it gets an empty string.
    m_links->CloseForWindow(input.isStreamingAudio ? input.vrxChString + QStringLiteral("staud:0") : QString());
    return false;
}

// ---- Settings --------------------------------------------------------------

void Window1::UpdateFaxSettings()
{
    // The labels are refreshed after the session has taken the new settings.
    m_session.UpdateFaxSettings();
    ShowSlantAndOffset();
}

void Window1::ShowSlantAndOffset()
{
    LabelSlant()->setText(FaxSettings::slantLabelText(m_settings.receive.slantFactor));
    LabelOffset()->setText(FaxSettings::offsetLabelText(receivedFax().offset));
}

void Window1::SetCustomFilter()
{
    m_session.SetCustomFilter();
}

void Window1::SetInputGainLevel(double gain)
{
    // The gain goes to the sound input row chosen at this moment.
    m_session.SetInputGainLevel(audioInput().rows.chosen(), gain);
}

void Window1::ForceStartSoundInput()
{
    m_engine.StartSoundInput(0);
}

// ---- The status tick -----------------------------------------------------------

void Window1::Timer1_Action()
{
    // The tick passes the spectrum canvas width in pixels as the column count, together with the
    // saved-image count and position; Show displays the view the session returns.
    Show(m_session.tick({.spectrumColumns = SpectrumCanvas()->width(),
                         .savedImageCount = int64_t(m_savedImages.images().size()),
                         .savedImageIndex = m_savedImages.position()}));
}

void Window1::Show(const ReceptionView &view)
{
    // Each part of the view acts only when it is set, but the slant and offset labels are
    // refreshed on every view.
    if (view.inputLevel)
        VolumeProgressBar()->setValue(int(*view.inputLevel));
    if (view.spectrumFetched)
        SpectrumCanvas()->update();
    if (!view.title.isEmpty())
        setWindowTitle(view.title);
    if (view.scrollToTop)
        ScrollBarVertical()->setValue(0);
    if (view.repaintPicture)
        FaxImageCanvas()->update();
    // A phase correction asks the next refresh tick for a full repaint through m_forceInvalidate.
    if (view.phaseCorrected)
        m_forceInvalidate = 1;
    ShowSlantAndOffset();
    if (!view.clipboard.isNull())
        QGuiApplication::clipboard()->setImage(view.clipboard);
    for (const QString &message : view.messages)
        Dialogs().message(this, message);
}

// ---- Reception commands ------------------------------------------------------

void Window1::PushButtonStart_Action()
{
    // Start shows the session's answer; Stop below shows nothing of its own.
    Show(m_session.PushButtonStart_Action());
}

void Window1::PushButtonStop_Action()
{
    m_session.PushButtonStop_Action();
}

void Window1::PushButtonClear_Action()
{
    m_session.PushButtonClear_Action();
    // After clearing, the picture scrolls back to the top and is repainted.
    ScrollBarVertical()->setValue(0);
    FaxImageCanvas()->update();
}

bool Window1::_ControlStart_Action(int64_t)
{
    // The menu command clicks the button so that the button handler runs; the item's index is not
    // used.
    PushButtonStart()->click();
    return true;
}

bool Window1::_ControlStop_Action(int64_t)
{
    PushButtonStop()->click();
    return true;
}

bool Window1::_ControlClear_Action()
{
    PushButtonClear()->click();
    return true;
}

} // namespace rv
