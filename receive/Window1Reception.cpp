// The receive window's reception: its open and close steps, the status tick,
// the fax settings and polling, phasing and the reception commands.
#include "receive/Window1.h"

#include "base/ControlEvents.h"
#include "base/Dialogs.h"
#include "base/Log.h"
#include "base/WindowHelpers.h"
#include "receivers/SdrDxUDPSocketClass.h"
#include "reception/EngineClient.h"
#include "reception/FaxSettings.h"
#include "reception/OpenStep.h"
#include "reception/Phasing.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/ReceptionPolling.h"
#include "reception/StatusTitle.h"

#include <algorithm>

namespace rv {

// ---- Open and close --------------------------------------------------------

void Window1::OpenReception()
{
    m_satellite.awaitReports();
    m_currentDrawRatio = 1.0;
    ForceStartSoundInput();

    ReceiveBuffers &buffers = ReceiveBuffers::process();
    m_spectrumDb = buffers.spectrum();
    m_spectrumDbAverage = buffers.spectrumAverage();
    std::fill(m_spectrumDbAverage.begin(), m_spectrumDbAverage.end(), 0.0);
    m_fax.rawLines = buffers.rawLines();
    m_engine.startDecodingOnce(m_fax.rawLines.data());

    SetDisplayFrame(OpenStep::restoredFrame(DisplayFrame(), m_settings.windows, ScreenLayout::current()));
    m_input.audioStreamRate = OpenStep::kStreamRate;
    m_fax.offset = 0;
    UpdateFaxSettings();
    GetSoundDevices();
    SetStoredControlValues();

    m_fax.picture = buffers.bitmapView();
    if (!tryToOpenNativePath(m_settings.saving.prefsSaveDirectory))
        Dialogs().message(this, OpenStep::missingSaveFolderText());
    m_engine.handBitmapOnce(buffers.bitmapFirstRow(), ReceiveBuffers::kBitmapRowBytes,
                            ReceiveBuffers::kBitmapPixelBytes);

    InitSdrDxInterface();
    InitAudioUDPInterface();
    if (m_settings.audio.prefsCustomFiltering)
        SetCustomFilter();
}

// Each control's handler runs once, as for a user's change.
void Window1::SetStoredControlValues()
{
    const StoredControlValues v = OpenStep::controlValues(m_settings);
    ControlEvents::setRow(PopupMenuMode(), v.modeRow, "PopupMenuMode_Change", [this] { PopupMenuMode_Change(); });
    ControlEvents::setChecked(CheckBoxInvert(), v.invert, "CheckBoxInvert_Action", [this] { CheckBoxInvert_Action(); });
    ControlEvents::setRow(PopupMenuIOC(), v.iocRow, "PopupMenuIOC_Change", [this] { PopupMenuIOC_Change(); });
    ControlEvents::setChecked(CheckBoxAutoMode(), v.autoMode, "CheckBoxAutoMode_Action",
                              [this] { CheckBoxAutoMode_Action(); });
    ControlEvents::setChecked(CheckBoxAutoSave(), v.autoSave, "CheckBoxAutoSave_Action",
                              [this] { CheckBoxAutoSave_Action(); });
    ControlEvents::setChecked(CheckBoxFreeRun(), v.freeRun, "CheckBoxFreeRun_Action",
                              [this] { CheckBoxFreeRun_Action(); });
    ControlEvents::setRow(PopupMenuLPM(), v.lpmRow, "PopupMenuLPM_Change", [this] { PopupMenuLPM_Change(); });
    ControlEvents::setChecked(CheckBoxRangeCorrection(), v.rangeCorrection, "CheckBoxRangeCorrection_Action",
                              [this] { CheckBoxRangeCorrection_Action(); });
    ControlEvents::setRow(SaveFormatPopupMenu(), v.saveFormatRow, "SaveFormatPopupMenu_Change",
                          [this] { SaveFormatPopupMenu_Change(); });
}

int Window1::MenuBarHeight() const
{
    return menuWidget() ? menuWidget()->sizeHint().height() : 0;
}

QRect Window1::DisplayFrame() const
{
    return QRect(geometry().topLeft(), size() - QSize(0, MenuBarHeight()));
}

void Window1::SetDisplayFrame(const QRect &frame)
{
    move(frame.topLeft());
    resize(frame.width(), frame.height() + MenuBarHeight());
}

bool Window1::Event_CancelClose(bool)
{
    qCDebug(lcReception) << "CloseUdpAudioListener";
    m_engine.CloseUdpAudioListener();
    if (OpenStep::isStreamingChoice(SoundInputPopupMenu()->currentText()))
        SendSdrDxMessage(m_input.vrxChString + QStringLiteral("staud:0"));
    if (SdrDxUDPSocketClass *udp = m_links->udpLink())
        udp->close();
    return false;
}

// ---- Settings --------------------------------------------------------------

void Window1::UpdateFaxSettings()
{
    FaxSettings::repair(m_settings.receive);
    FaxSettings::from(m_fax.offset, m_settings.receive).send(m_engine);
    LabelSlant()->setText(FaxSettings::slantLabelText(m_settings.receive.prefsSlant));
    LabelOffset()->setText(FaxSettings::offsetLabelText(m_fax.offset));
}

void Window1::SetFaxLPM()
{
    m_engine.SetLPM(PopupMenuLPM()->currentIndex() == 0 ? 60 : 120);
}

void Window1::SetCustomFilter()
{
    m_engine.SetFaxFilterValues(m_settings.audio.prefsFilterLength, m_settings.audio.prefsFilterDecay);
}

void Window1::SetInputGainLevel(double gain)
{
    m_engine.SetInputGain(SoundInputPopupMenu()->currentIndex(), gain);
}

void Window1::SetOutputVolume(double volume)
{
    m_engine.setSoundOutputVolume(volume);
    m_settings.audio.prefsOutputVolume = volume;
}

void Window1::ForceStartSoundInput()
{
    m_engine.StartSoundInput(0);
}

// ---- Polling ---------------------------------------------------------------

void Window1::Timer1_Action()
{
    VolumeProgressBar()->setValue(int(m_engine.GetCurrentInputVolume()));
    if (!m_spectrumDb.empty() &&
        ReceptionPolling::fetchSpectrum(m_engine,
                                        std::min<int64_t>(SpectrumCanvas()->width(), int64_t(m_spectrumDb.size())),
                                        m_spectrumDb.data(), m_spectrumDbAverage.data()))
        SpectrumCanvas()->update();
    GetLineCountAndMessage();
    // The engine reports a start only once its picture is in the buffers, and
    // keeps that picture there until its finish has been read: the start is
    // read first, so that a fax decoded whole while the window was not polling
    // is phased before it is saved. A finished fax is read (and saved) only in
    // a tick that began with its phasing done; the engine puts the offset sent
    // before into the picture it reports finished.
    if (CheckBoxAutoMode()->isChecked())
        DidNewFaxStart();
    const bool phasingPending =
        m_settings.receive.prefsFaxType != kFaxTypeSatellite && Phasing::pending(m_fax.phasing, m_fax.lineCount);
    ShowStatusTitle();
    if (!phasingPending)
        IsSavedFaxReady();
    if (m_settings.receive.prefsFaxType == kFaxTypeSatellite)
        DoSatModeStuff();
}

void Window1::ShowStatusTitle()
{
    TitleInputs in;
    in.faxMsg = m_fax.message;
    in.lineCount = m_fax.lineCount;
    in.faxHasStarted = m_fax.phasing.faxHasStarted;
    in.satelliteMode = m_settings.receive.prefsFaxType == kFaxTypeSatellite;
    in.satellite = m_satellite.latest();
    if (in.satelliteMode && CheckBoxAutoMode()->isChecked() && m_satellite.autoStartState() == 0)
        in.satelliteWaitsFor = m_settings.satellite.prefsStartSatElevation;
    in.streaming = m_input.isStreamingAudio;
    in.lostPackets = m_input.isStreamingAudio ? m_engine.GetNumberOfLostPackets() : 0;
    in.readingAudioFile = readingAudioFile();
    in.decodingAudioFile = m_audioFile.active;
    in.decodingProgress = m_audioFile.active ? DecodingFaxBlockStatus() : 0.0;
    in.savedImageCount = m_savedImages.images().size();
    in.savedImageIndex = m_savedImages.position();

    const TitleOutcome out = StatusTitle::compose(in);
    m_fax.message = out.faxMsg;
    setWindowTitle(out.title);
    if (out.checkPhasing)
        CheckPhasing();
    if (out.decodingFinished)
        m_audioFile.active = false;
}

void Window1::GetLineCountAndMessage()
{
    m_fax.lineCount = m_engine.GetFaxLineCount();
    m_fax.message = m_engine.GetFaxMessage();
    if (ReceptionPolling::announcesStart(m_fax.message) && CheckBoxAutoMode()->isChecked()) {
        ScrollBarVertical()->setValue(0);
        FaxImageCanvas()->update();
    }
}

void Window1::IsSavedFaxReady()
{
    const double finished = ReceptionPolling::finishedFaxTime(m_engine);
    if (finished == 0.0)
        return;
    qCDebug(lcReception).noquote() << "Fax finished " + QString::number(finished, 'f', 0);
    if (!m_fax.origin.endedWorthSaving(CheckBoxFreeRun()->isChecked())) {
        qCDebug(lcReception) << "The picture Free Run began and left behind is not saved";
        return;
    }
    SaveCurrentFaxImageWithTimestampFilename(finished);
}

void Window1::DidNewFaxStart()
{
    const double started = ReceptionPolling::newStartTime(m_engine);
    if (started == 0.0)
        return;
    qCDebug(lcReception).noquote() << "Fax started " + QString::number(started, 'f', 0);
    m_fax.startTime = started;
    m_fax.origin.startSeen();
    Phasing::reset(m_fax.phasing);
}

// ---- Phasing ---------------------------------------------------------------

void Window1::CheckPhasing()
{
    Phasing::check(m_fax.phasing, m_fax.lineCount, m_fax.rawLines.data(), int64_t(m_fax.rawLines.size()),
                   m_settings.receive.prefsSlant, [this](int64_t position) { ApplyPhaseCorrection(position); });
}

void Window1::ApplyPhaseCorrection(int64_t position)
{
    SetOffset(Phasing::offsetForPosition(position));
    m_forceInvalidate = 1;
}

// ---- Reception commands ------------------------------------------------------

void Window1::PushButtonStart_Action()
{
    m_engine.DoFaxStart();
    m_fax.origin.startSeen();
    ScrollBarVertical()->setValue(0);
    m_satellite.setAutoStartState(1);
    m_faxModeStarted = true;
    if (m_settings.receive.prefsFaxType == kFaxTypeSatellite)
        SetSatModeFaxStartStuff();
    FaxImageCanvas()->update();
    m_fax.startTime = ReceptionPolling::nowDateSeconds();
}

void Window1::PushButtonStop_Action()
{
    m_engine.DoFaxStop();
    m_satellite.setAutoStartState(0);
    m_faxModeStarted = false;
}

void Window1::PushButtonClear_Action()
{
    m_engine.ClearTheFaxScreen();
    ScrollBarVertical()->setValue(0);
    FaxImageCanvas()->update();
}

bool Window1::_ControlStart_Action(int64_t)
{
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
