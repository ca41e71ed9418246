#include "reception/ReceptionSession.h"

#include "base/Guarded.h"
#include "base/Log.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "reception/EngineClient.h"
#include "reception/FaxSettings.h"
#include "reception/OpenStep.h"
#include "reception/Phasing.h"
#include "reception/PositionTrailer.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/ReceptionPolling.h"
#include "reception/StatusTitle.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace rv {

void ReceptionView::add(const ReceptionView &later)
{
    if (!later.title.isEmpty())
        title = later.title;
    if (later.inputLevel)
        inputLevel = later.inputLevel;
    spectrumFetched = spectrumFetched || later.spectrumFetched;
    scrollToTop = scrollToTop || later.scrollToTop;
    repaintPicture = repaintPicture || later.repaintPicture;
    phaseCorrected = phaseCorrected || later.phaseCorrected;
    messages += later.messages;
    if (!later.clipboard.isNull())
        clipboard = later.clipboard;
    inputRowsChanged = inputRowsChanged || later.inputRowsChanged;
}

ReceptionSession::ReceptionSession(Settings &settings, EngineClient &engine, LogbookStore &logbook,
                                   SessionWindow window, ImageSaver imageSaver)
    : m_settings(settings), m_engine(engine), m_logbook(logbook), m_window(std::move(window)),
      m_deviceListing(m_window.deviceListingLimitMs), m_audioFileReader(engine), m_imageSaver(std::move(imageSaver))
{
    QObject::connect(
        &m_deviceListing, &SoundDeviceListing::listed, &m_deviceListing,
        [this](const SoundDeviceList &list) { runHandler("devicesListed", [&] { devicesListed(list); }); });
    QObject::connect(&m_deviceListing, &SoundDeviceListing::overdue, &m_deviceListing, [this] {
        ReceptionView view;
        view.messages << SoundDeviceListing::overdueText(m_window.deviceListingLimitMs);
        m_window.show(view);
    });
    QObject::connect(&m_audioFileReader, &AudioFileDecoder::finished, &m_audioFileReader,
                     [this](const AudioFileHandover &handover) {
                         runHandler("audioFileHandedOver", [&] {
                             ReceptionView view;
                             if (const QString message = audioFileHandedOver(handover); !message.isEmpty())
                                 view.messages << message;
                             m_window.show(view);
                         });
                     });
}

ReceptionSession::~ReceptionSession() = default;

bool ReceptionSession::autoMode() const
{
    return m_settings.receive.autoMode;
}

bool ReceptionSession::satelliteMode() const
{
    return m_settings.receive.faxType == kFaxTypeSatellite;
}

// ---- Open ----------------------------------------------------------------------

void ReceptionSession::attachBuffers(ReceiveBuffers &buffers)
{
    m_spectrumDb = buffers.spectrum();
    m_spectrumDbAverage = buffers.spectrumAverage();
    // The blocks outlive a session: a new one has drawn no frame yet, so the
    // engine's first frame is new to it whatever an earlier session last saw.
    std::fill(m_spectrumDb.begin(), m_spectrumDb.end(), 0.0);
    std::fill(m_spectrumDbAverage.begin(), m_spectrumDbAverage.end(), 0.0);
    m_fax.rawLines = buffers.rawLines();
    m_engine.startDecodingOnce(m_fax.rawLines.data());
}

void ReceptionSession::attachBitmap(ReceiveBuffers &buffers)
{
    m_fax.picture = buffers.bitmapView();
    m_engine.handBitmapOnce(buffers.bitmapFirstRow(), ReceiveBuffers::kBitmapRowBytes,
                            ReceiveBuffers::kBitmapPixelBytes);
}

// ---- The status tick -------------------------------------------------------------

ReceptionView ReceptionSession::tick(const TickContext &context)
{
    ReceptionView view;
    view.inputLevel = m_engine.getCurrentInputVolume();
    if (!m_spectrumDb.empty())
        view.spectrumFetched = ReceptionPolling::fetchSpectrum(
            m_engine, std::min<int64_t>(context.spectrumColumns, int64_t(m_spectrumDb.size())), m_spectrumDb.data(),
            m_spectrumDbAverage.data());
    takeLineCountAndMessage(view);
    watchSoundInput();
    // A picture that began anew (Start, Clear, the end of a file) ends the
    // phasing of the fax before it.
    if (m_fax.lineCount < m_fax.phasing.lastPhasedLine)
        m_fax.phasing.faxHasStarted = false;
    if (autoMode())
        recordFaxStart();
    // A finished fax is read (and saved) only in a tick that began with its
    // phasing done; the engine puts the offset sent before into the picture
    // it reports finished.
    const bool phasingPending = !satelliteMode() && Phasing::pending(m_fax.phasing, m_fax.lineCount);
    view.title = statusTitle(context, view);
    if (!phasingPending)
        saveFinishedFax(view);
    if (satelliteMode())
        view.add(stepSatelliteMode());
    return view;
}

void ReceptionSession::takeLineCountAndMessage(ReceptionView &view)
{
    m_fax.lineCount = m_engine.getFaxLineCount();
    m_fax.message = m_engine.getFaxMessage();
    if (ReceptionPolling::announcesStart(m_fax.message) && autoMode()) {
        view.scrollToTop = true;
        view.repaintPicture = true;
    }
}

// The chosen sound device is taken up again when the engine has lost it,
// from a fresh list: a sound server that restarted, or a device plugged in
// again, may have its devices in other rows. Until its row comes back no
// row is chosen, and the tick goes on trying.
void ReceptionSession::watchSoundInput()
{
    const int row = m_input.rows.chosen();
    if (m_input.isStreamingAudio || (row < 0 && !m_input.watch.takingUpAgain()))
        return;
    const SoundInputWatch::Step step =
        m_input.watch.step(SoundInputState(m_engine.getSoundInputState()), m_input.rows.text(row));
    if (!step.logLine.isEmpty())
        qCWarning(lcReception).noquote() << step.logLine;
    if (step.restart)
        listDevicesAgain();
}

QString ReceptionSession::statusTitle(const TickContext &context, ReceptionView &view)
{
    TitleInputs in;
    in.statusText = m_fax.message;
    in.lineCount = m_fax.lineCount;
    in.faxHasStarted = m_fax.phasing.faxHasStarted;
    in.satelliteMode = satelliteMode();
    in.satellite = m_satellite.latest();
    if (in.satelliteMode && autoMode() && m_satellite.autoStartState() == 0)
        in.satelliteWaitsFor = m_settings.satellite.startElevation;
    in.streaming = m_input.isStreamingAudio;
    in.streamOpened = ReceiverLinkDriver::opensAudioStream(m_settings.links);
    in.lostPackets = m_input.isStreamingAudio && in.streamOpened ? m_engine.getNumberOfLostPackets() : 0;
    in.soundInputTrouble = m_input.watch.titleText();
    in.readingAudioFile = m_readingAudioFile;
    in.decodingAudioFile = m_audioFile.active;
    in.decodingProgress = m_audioFile.active ? audioFileProgress() : 0.0;
    in.savedImageCount = context.savedImageCount;
    in.savedImageIndex = context.savedImageIndex;

    const TitleOutcome out = StatusTitle::compose(in);
    m_fax.message = out.statusText;
    if (out.checkPhasing)
        stepPhasing(view);
    if (out.decodingFinished)
        m_audioFile.active = false;
    return out.title;
}

void ReceptionSession::saveFinishedFax(ReceptionView &view)
{
    const double finished = ReceptionPolling::finishedFaxTime(m_engine);
    if (finished == 0.0)
        return;
    // The last rows may have been written since the tick counted them.
    m_fax.lineCount = m_engine.getFaxLineCount();
    qCDebug(lcReception).noquote() << "Fax finished " + QString::number(finished, 'f', 0);
    if (m_fax.origin.endedWorthSaving(m_fax.lineCount >= ReceiveBuffers::kBitmapHeight))
        view.add(saveWithTimestamp(finished));
    else
        qCDebug(lcReception) << "A picture begun without a start signal is not saved";
    m_fax.previousFinish = finished;
}

void ReceptionSession::recordFaxStart()
{
    const ReceptionPolling::PictureStart started = ReceptionPolling::newStart(m_engine);
    if (started.time == 0.0)
        return;
    qCDebug(lcReception).noquote() << (started.byStartSignal ? "Fax started " : "Picture started ") +
            QString::number(started.time, 'f', 0);
    m_fax.startTime = started.time;
    // Only a start signal begins a fax, and its phasing lines.
    if (!started.byStartSignal)
        return;
    m_fax.origin.startSignalSeen();
    Phasing::reset(m_fax.phasing);
}

void ReceptionSession::stepPhasing(ReceptionView &view)
{
    Phasing::check(m_fax.phasing, m_fax.lineCount, m_fax.rawLines.data(), int64_t(m_fax.rawLines.size()),
                   m_settings.receive.slantFactor, [&](int64_t position) {
                       setOffset(Phasing::offsetForPosition(position));
                       view.phaseCorrected = true;
                   });
}

// ---- Commands --------------------------------------------------------------------

ReceptionView ReceptionSession::start()
{
    m_engine.doFaxStart();
    m_fax.origin.begunWithoutStartSignal();
    m_fax.phasing.faxHasStarted = false;
    m_satellite.setAutoStartState(1);
    m_faxModeStarted = true;
    if (satelliteMode())
        markSatelliteFaxStart();
    m_fax.startTime = ReceptionPolling::nowDateSeconds();
    ReceptionView view;
    view.scrollToTop = true;
    view.repaintPicture = true;
    return view;
}

void ReceptionSession::stop()
{
    m_engine.doFaxStop();
    m_fax.phasing.faxHasStarted = false;
    m_satellite.setAutoStartState(0);
    m_faxModeStarted = false;
}

void ReceptionSession::clear()
{
    m_engine.clearTheFaxScreen();
}

ReceptionView ReceptionSession::saveNow()
{
    return saveTimestamped({.startTime = m_fax.startTime}, SaveAsk::ByUser);
}

// ---- Fax settings ----------------------------------------------------------------

void ReceptionSession::applyFaxSettings()
{
    FaxSettings::repair(m_settings.receive);
    FaxSettings::from(m_fax.offset, m_settings.receive).send(m_engine);
}

void ReceptionSession::setOffset(int64_t offset)
{
    m_fax.offset = offset;
    applyFaxSettings();
}

void ReceptionSession::sendLinesPerMinute()
{
    m_engine.setLpm(m_settings.receive.linesPerMinute);
}

void ReceptionSession::applyCustomFilter()
{
    m_engine.setFaxFilterValues(m_settings.audio.filterLength, m_settings.audio.filterDecay);
}

void ReceptionSession::setOutputVolume(double volume)
{
    m_engine.setSoundOutputVolume(volume);
    m_settings.audio.outputVolume = volume;
}

void ReceptionSession::applyStoredSettings()
{
    applyFaxSettings();
    sendLinesPerMinute();
}

// ---- Saving ----------------------------------------------------------------------

ReceptionView ReceptionSession::saveWithTimestamp(double finishTime)
{
    return saveTimestamped({.startTime = m_fax.pictureStart(), .finished = true, .finishTime = finishTime},
                           SaveAsk::Automatic);
}

ReceptionView ReceptionSession::saveTimestamped(TimestampedSaveRequest request, SaveAsk ask)
{
    request.frequencyText = m_frequencyText;
    request.autoMode = autoMode();
    request.autoSave = m_settings.receive.autoSave;
    request.autoLogFromSked = m_settings.schedule.logFromSchedule;
    request.lastClickedSked = m_lastClickedSked.get();
    request.saveDirectory = m_settings.saving.saveDirectory;
    request.daySavedDirectory = m_settings.saving.folderPerDay;
    request.saveFormat = m_settings.saving.saveFormat;
    const TimestampedSavePlan plan = m_imageSaver.plan(request);

    ReceptionView view;
    if (const auto &entry = plan.logEntry)
        m_logbook.addLogEntry(entry->callsign, entry->station, entry->country, entry->timestamp, entry->timestampEnd,
                              entry->freq, QString());
    if (!plan.target) {
        if (ask == SaveAsk::ByUser)
            view.messages << ImageSaver::nothingSavedMessage(true);
        return view;
    }
    if (plan.target->logPath)
        qCDebug(lcReception).noquote() << QStringLiteral("Saving the picture as ") +
                QDir::toNativeSeparators(plan.target->path);
    const std::optional<AtomicWriteResult> saved = saveFaxImage(plan.target->path, view.clipboard);
    if (!saved) {
        if (ask == SaveAsk::ByUser)
            view.messages << ImageSaver::nothingSavedMessage(false);
        return view;
    }
    // The picture stays on screen and can still be saved elsewhere; a failed
    // write gets no position trailer.
    if (!*saved)
        view.messages << ImageSaver::notSavedMessage(plan.target->path, saved->error, plan.logEntry.has_value());
    else if (satelliteMode())
        appendSatelliteTrack(plan.target->path);
    return view;
}

std::optional<AtomicWriteResult> ReceptionSession::saveFaxImage(const QString &path, QImage &clipboard)
{
    const QImage picture =
        ImageSaver::renderReceived(m_fax.picture, m_fax.lineCount, m_settings.receive.indexOfCooperation);
    if (picture.isNull())
        return std::nullopt;
    if (m_settings.saving.copyToClipboard)
        clipboard = picture;
    return ImageSaver::writeImage(picture, path);
}

void ReceptionSession::rememberBroadcastForLogging(const LogbookRecord &broadcast)
{
    m_lastClickedSked = std::make_shared<LogbookRecord>(broadcast);
}

// ---- Satellite mode ----------------------------------------------------------------

void ReceptionSession::takeSatellitePosition(const SatellitePosition &position)
{
    correctForSatelliteRange(position, m_settings.satellite, m_engine);
    m_satellite.report(position, m_faxModeStarted);
}

ReceptionView ReceptionSession::stepSatelliteMode()
{
    const SatelliteAutoStep step = satelliteAutoStep(
        {autoMode(), m_settings.receive.autoSave, m_satellite.latest().elevation, m_satellite.autoStartState(),
         m_settings.satellite.startElevation, m_settings.satellite.stopElevation});
    m_satellite.setAutoStartState(step.state);
    ReceptionView view;
    if (step.pushStart)
        view.add(start());
    if (step.pushSave)
        view.add(saveTimestamped({.startTime = m_fax.startTime}, SaveAsk::Automatic));
    if (step.pushStop)
        stop();
    return view;
}

// The start time is the true UTC second, whatever the local time zone.
void ReceptionSession::markSatelliteFaxStart()
{
    m_satellite.startReception(double(QDateTime::currentSecsSinceEpoch()));
}

bool ReceptionSession::appendSatelliteTrack(const QString &savedImagePath)
{
    const TrailerAppendResult result =
        appendPositionTrailer(savedImagePath, m_satellite.receptionStart(), m_satellite.track());
    if (!result.appended)
        qCWarning(lcReception).noquote()
            << QStringLiteral("No position trailer for %1: %2").arg(savedImagePath, result.error);
    return result.appended;
}

// ---- Sound input ----------------------------------------------------------------------

ReceptionView ReceptionSession::openInput()
{
    m_input.audioStreamRate = OpenStep::kStreamRate;
    SoundInputs::openRows(m_input.rows);
    ReceptionView view;
    const QString stored = m_settings.audio.soundInputDevice;
    if (const int row = m_input.rows.lastRowStoredAs(stored); row >= 0)
        view = switchInput(row);
    else
        m_input.awaitedChoice = stored;
    m_deviceListing.start(m_engine.soundDeviceCalls());
    view.inputRowsChanged = true;
    return view;
}

// The devices go in front of the streaming rows. A lost device is taken up
// again when it is among them. An input chosen meanwhile (a stored stream,
// or the user's choice) stays; else the stored input is taken up now, with
// what to tell of it.
void ReceptionSession::devicesListed(const SoundDeviceList &list)
{
    qCDebug(lcReception).noquote() << QStringLiteral("Sound devices listed: %1, %2 can record")
                                          .arg(list.devices.size())
                                          .arg(list.hasInputDevice ? list.inputIDs.size() : 0);
    m_soundDevices = list;
    SoundInputs::listRows(m_input.rows, list);
    ReceptionView view;
    view.inputRowsChanged = true;
    if (m_input.watch.takingUpAgain()) {
        SoundInputs::takeUpLostDevice(m_engine, m_input, m_settings.audio);
    } else {
        if (!list.hasInputDevice)
            view.messages << SoundInputs::noInputDevicesText();
        // With no input chosen yet no stream was started: the radio program is
        // told nothing of the device taken up, as before its link opened.
        if (m_input.rows.chosen() < 0) {
            const QString standIn =
                SoundInputs::restoreInput(m_engine, m_input, m_settings.audio, [](const QString &) {});
            if (!standIn.isEmpty())
                view.messages << standIn;
            sayWhetherTheStreamOpens(view);
        }
    }
    m_window.show(view);
}

bool ReceptionSession::listDevicesAgain()
{
    return m_deviceListing.start(m_engine.soundDeviceCalls());
}

ReceptionView ReceptionSession::chooseInput(int row)
{
    return switchInput(row);
}

ReceptionView ReceptionSession::switchInput(int row)
{
    SoundInputs::switchInput(m_engine, m_input, row, m_settings.audio, m_window.sendToReceiver);
    ReceptionView view;
    sayWhetherTheStreamOpens(view);
    return view;
}

void ReceptionSession::sayWhetherTheStreamOpens(ReceptionView &view) const
{
    if (m_input.isStreamingAudio && !ReceiverLinkDriver::opensAudioStream(m_settings.links))
        view.messages << StatusTitle::streamNotOpenedText();
}

void ReceptionSession::streamRateReported(int64_t rate)
{
    SoundInputs::streamRateReported(m_engine, m_input, rate);
}

ReceptionView ReceptionSession::virtualReceiversReported(int64_t count)
{
    using Replaced = SoundInputRows::Replaced;
    const int chosenBefore = m_input.rows.chosen();
    const Replaced replaced = m_input.rows.replaceStreamingRows(count);
    ReceptionView view;
    if (const int awaited = SoundInputs::awaitedRow(m_input); awaited >= 0)
        view = switchInput(awaited);
    else if (replaced == Replaced::ChoiceGone)
        view = switchInput(0);
    view.inputRowsChanged = replaced != Replaced::Nothing || m_input.rows.chosen() != chosenBefore;
    return view;
}

void ReceptionSession::setInputGain(double gain)
{
    m_engine.setInputGain(m_input.rows.chosen(), gain);
}

QString ReceptionSession::streamStopText() const
{
    return m_input.isStreamingAudio ? m_input.channelPrefix + QStringLiteral("staud:0") : QString();
}

// ---- Recorded audio ------------------------------------------------------------------

bool ReceptionSession::decodeAudioFile(const QString &path, int64_t mode)
{
    if (!m_audioFileReader.start(path, mode))
        return false;
    m_readingAudioFile = true;
    return true;
}

QString ReceptionSession::audioFileHandedOver(const AudioFileHandover &handover)
{
    m_readingAudioFile = false;
    if (handover.header)
        m_audioFile.header = handover.header;
    if (handover.handedOver)
        m_audioFile.active = true;
    return handover.message;
}

void ReceptionSession::stopDecodingAudioFile()
{
    m_audioFileReader.cancel();
    AudioFileDecoder::stop(m_engine);
    m_audioFile.active = false;
    // No more of the file's lines come, phasing lines or other.
    m_fax.phasing.faxHasStarted = false;
}

double ReceptionSession::audioFileProgress()
{
    return AudioFileDecoder::progressPercent(m_engine);
}

} // namespace rv
