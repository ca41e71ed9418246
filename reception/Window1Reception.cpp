// The receive window's reception: its open and close steps, the status tick,
// the fax settings and polling, phasing and the reception commands.
#include "receive/Window1.h"

#include "app/App.h"
#include "app/Dialogs.h"
#include "app/MainMenuBar.h"
#include "base/Log.h"
#include "receive/ControlEvents.h"
#include "receive/ReceiveBuffers.h"
#include "receivers/SdrDxUDPSocketClass.h"
#include "reception/DecodingEngine.h"
#include "reception/EngineHandover.h"
#include "reception/FaxSettings.h"
#include "reception/OpenStep.h"
#include "reception/Phasing.h"
#include "reception/ReceptionPolling.h"
#include "reception/StatusTitle.h"

#include <algorithm>

namespace rv {

// ---- Open and close --------------------------------------------------------

void Window1::OpenReception()
{
    // ShowStatusTitle passes these satellite fields to the status title exactly as they are. Each
    // open resets them here, so a new session starts from these values and not from the last
    // satellite pass.
    satelliteElevation = -999.0;
    satelliteDistance = 0;
    currentDrawRatio = 1.0;
    // Sound input is started on device index 0 first. GetSoundDevices and SetStoredControlValues
    // run further down and can then change the chosen input.
    ForceStartSoundInput();

    ReceiveBuffers &buffers = ReceiveBuffers::process();
    spectrumDbBuf = buffers.spectrum();
    spectrumDbBufAvg = buffers.spectrumAverage();
    // The averaged spectrum is zeroed on each open, so Timer1_Action's first fetches do not blend
    // in values from before the open.
    std::fill(spectrumDbBufAvg.begin(), spectrumDbBufAvg.end(), 0.0);
    pixelBuffer = buffers.rawLines();
    // The decoder is given the raw line buffer's data pointer. CheckPhasing later hands
    // Phasing::check the data pointer and size of the same pixelBuffer.
    EngineHandover::startDecodingOnce(pixelBuffer.data());

    // The stored frame leaves out the menu bar, and SetDisplayFrame adds its height back. So a
    // frame restored here matches what DisplayFrame would report.
    SetDisplayFrame(OpenStep::restoredFrame(DisplayFrame(), ::App()));
    audioStreamRate = OpenStep::kStreamRate;
    // The offset starts at zero, so UpdateFaxSettings first sends settings with no phase
    // correction. ApplyPhaseCorrection changes the offset later.
    offset = 0;
    UpdateFaxSettings();
    GetSoundDevices();
    // This runs after the fax settings and the sound device list are in place, because each
    // control handler it fires acts on them.
    SetStoredControlValues();

    faxPicture = buffers.bitmapView();
    // If the save folder cannot be opened, only a message is shown and opening carries on. Saving
    // a finished fax later still targets that folder.
    if (!::App().TryToOpenNativePath(::App().prefsSaveDirectory))
        Dialogs().message(this, OpenStep::missingSaveFolderText());
    if (::App().isDarkMode)
        ::App().MakeWindowDark(this);
    EngineHandover::handBitmapOnce(buffers.bitmapFirstRow(), ReceiveBuffers::kBitmapRowBytes,
                                   ReceiveBuffers::kBitmapPixelBytes);

    // The socket exists before InitSdrDxInterface runs. Event_CancelClose closes it only when it
    // is present.
    theSdrDxUDPSocket = std::make_shared<SdrDxUDPSocketClass>();
    InitSdrDxInterface();
    InitAudioUDPInterface();
    if (::App().prefsCustomFiltering)
        SetCustomFilter();
    MainMenuBar::instance().removeItem(QStringLiteral("FileOpenSatelliteImage"));
}

// Each control's handler runs once, as for a user's change.
void Window1::SetStoredControlValues()
{
    const StoredControlValues v = OpenStep::controlValues(::App());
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
    // With no menu widget the height is 0, and the display frame is then the whole window.
    return menuWidget() ? menuWidget()->sizeHint().height() : 0;
}

QRect Window1::DisplayFrame() const
{
    // DisplayFrame and SetDisplayFrame undo each other. For example, an 800x600 window with a
    // 22-pixel menu bar gives an 800x578 frame, and setting that frame resizes the window back to
    // 800x600.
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
    Engine().CloseUdpAudioListener();
    // A streaming source is told "staud:0" only when the sound input popup shows a streaming
    // choice. Returning false lets the close go ahead.
    if (OpenStep::isStreamingChoice(SoundInputPopupMenu()->currentText()))
        SendSdrDxMessage(vrxChString + QStringLiteral("staud:0"));
    if (theSdrDxUDPSocket)
        theSdrDxUDPSocket->close();
    return false;
}

// ---- Settings --------------------------------------------------------------

void Window1::UpdateFaxSettings()
{
    // The stored settings are repaired before anything reads them, so the engine and both labels
    // only ever see repaired values.
    FaxSettings::repair(::App());
    FaxSettings::from(offset, ::App()).send();
    LabelSlant()->setText(FaxSettings::slantLabelText(::App().prefsSlant));
    LabelOffset()->setText(FaxSettings::offsetLabelText(offset));
}

void Window1::SetFaxLPM()
{
    // Popup row 0 means 60 lines per minute; any other row means 120.
    Engine().SetLPM(PopupMenuLPM()->currentIndex() == 0 ? 60 : 120);
}

void Window1::SetCustomFilter()
{
    Engine().SetFaxFilterValues(::App().prefsFilterLength, ::App().prefsFilterDecay);
}

void Window1::SetInputGainLevel(double gain)
{
    Engine().SetInputGain(SoundInputPopupMenu()->currentIndex(), gain);
}

void Window1::SetOutputVolume(double volume)
{
    Engine().setSoundOutputVolume(volume);
    ::App().prefsOutputVolume = volume;
}

void Window1::ForceStartSoundInput()
{
    Engine().StartSoundInput(0);
}

// ---- Polling ---------------------------------------------------------------

void Window1::Timer1_Action()
{
    VolumeProgressBar()->setValue(int(Engine().GetCurrentInputVolume()));
    if (!spectrumDbBuf.empty()) {
        // Only as many bins are fetched as the canvas is wide, capped at the buffer size. A
        // 512-pixel canvas over a 1024-bin buffer fetches 512.
        ReceptionPolling::fetchSpectrum(std::min<int64_t>(SpectrumCanvas()->width(), int64_t(spectrumDbBuf.size())),
                                        spectrumDbBuf.data(), spectrumDbBufAvg.data());
        SpectrumCanvas()->update();
    }
    GetLineCountAndMessage();
    // A finished fax is read (and saved) only in a tick that began with its
    // phasing done, so the engine has repainted it with the final offset.
    const bool phasingPending = ::App().prefsFaxType != kFaxTypeSatellite && Phasing::pending(*this, lineCount);
    // ShowStatusTitle may run CheckPhasing. phasingPending was read before that call, so a phasing
    // that completes during this tick still holds the save until the next tick.
    ShowStatusTitle();
    if (!phasingPending)
        IsSavedFaxReady();
    if (CheckBoxAutoMode()->isChecked())
        DidNewFaxStart();
    // In satellite mode phasingPending is false and phasing never holds a save. This mode does its
    // own work last in the tick.
    if (::App().prefsFaxType == kFaxTypeSatellite)
        DoSatModeStuff();
}

void Window1::ShowStatusTitle()
{
    TitleInputs in;
    in.faxMsg = faxMsg;
    in.lineCount = lineCount;
    in.faxHasStarted = faxHasStarted;
    in.satelliteMode = ::App().prefsFaxType == kFaxTypeSatellite;
    in.satellite = {satelliteDistance,  satelliteElevation, satelliteLatitude,
                    satelliteLongitude, satelliteHeight,    satelliteTimestamp};
    in.streaming = isStreamingAudio;
    // The engine is asked for lost packets only while streaming, and for decoding progress only
    // while decoding a file. Otherwise both are 0.
    in.lostPackets = isStreamingAudio ? Engine().GetNumberOfLostPackets() : 0;
    in.decodingAudioFile = isDecodingAudioFile;
    in.decodingProgress = isDecodingAudioFile ? DecodingFaxBlockStatus() : 0.0;
    in.savedImageCount = savedImages.size();
    in.savedImageIndex = savedImageViewIndex;

    const TitleOutcome out = StatusTitle::compose(in);
    // StatusTitle may rewrite the message. The rewritten text is kept until GetLineCountAndMessage
    // reads a fresh one on the next tick.
    faxMsg = out.faxMsg;
    setWindowTitle(out.title);
    if (out.checkPhasing)
        CheckPhasing();
    // Once decoding is reported finished, the flag clears, and later ticks stop asking for
    // decoding progress.
    if (out.decodingFinished)
        isDecodingAudioFile = false;
}

void Window1::GetLineCountAndMessage()
{
    lineCount = Engine().GetFaxLineCount();
    faxMsg = ReceptionPolling::faxMessage();
    // In auto mode, a message that announces a start scrolls the picture to the top and repaints
    // it.
    if (ReceptionPolling::announcesStart(faxMsg) && CheckBoxAutoMode()->isChecked()) {
        ScrollBarVertical()->setValue(0);
        FaxImageCanvas()->update();
    }
}

void Window1::IsSavedFaxReady()
{
    const double finished = ReceptionPolling::finishedFaxTime();
    // A time of 0.0 means no fax has finished. Any other value becomes the timestamp in the saved
    // file's name.
    if (finished == 0.0)
        return;
    qCDebug(lcReception).noquote() << "Fax finished " + QString::number(finished, 'f', 0);
    SaveCurrentFaxImageWithTimestampFilename(finished);
}

void Window1::DidNewFaxStart()
{
    const double started = ReceptionPolling::newStartTime();
    // A time of 0.0 means no new start. For a real start the time is recorded and phasing is
    // reset, so it runs again for the new fax.
    if (started == 0.0)
        return;
    qCDebug(lcReception).noquote() << "Fax started " + QString::number(started, 'f', 0);
    ourlastStartTime = started;
    Phasing::reset(*this);
}

// ---- Phasing ---------------------------------------------------------------

void Window1::CheckPhasing()
{
    // Phasing::check receives the current line count, the raw lines and the slant. When it finds a
    // position, the callback turns it into an offset.
    Phasing::check(*this, lineCount, pixelBuffer.data(), int64_t(pixelBuffer.size()), ::App().prefsSlant,
                   [this](int64_t position) { ApplyPhaseCorrection(position); });
}

void Window1::ApplyPhaseCorrection(int64_t position)
{
    // The new offset is sent to the engine at once, and the Offset label is rewritten by
    // UpdateFaxSettings.
    offset = Phasing::offsetForPosition(position);
    UpdateFaxSettings();
}

int64_t Window1::FilterSyncCorrArray()
{
    return Phasing::medianPosition(syncCorrArray);
}

// ---- Reception commands ------------------------------------------------------

void Window1::PushButtonStart_Action()
{
    Engine().DoFaxStart();
    ScrollBarVertical()->setValue(0);
    // Start sets satAutoStartState to 1 and Stop sets it back to 0. The start time is taken as
    // now, the same field DidNewFaxStart fills from the engine.
    satAutoStartState = 1;
    faxModeStarted = true;
    if (::App().prefsFaxType == kFaxTypeSatellite)
        SetSatModeFaxStartStuff();
    FaxImageCanvas()->update();
    ourlastStartTime = ReceptionPolling::nowDateSeconds();
}

void Window1::PushButtonStop_Action()
{
    Engine().DoFaxStop();
    satAutoStartState = 0;
    faxModeStarted = false;
}

void Window1::PushButtonClear_Action()
{
    Engine().ClearTheFaxScreen();
    ScrollBarVertical()->setValue(0);
    FaxImageCanvas()->update();
}

bool Window1::_ControlStart_Action(int64_t)
{
    // Each remote control clicks its button, so the same handlers run as for a user's click. Every
    // one of them returns true.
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
