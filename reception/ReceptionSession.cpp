#include "reception/ReceptionSession.h"

#include "base/Log.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "reception/EngineClient.h"
#include "reception/FaxSettings.h"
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
}

ReceptionSession::ReceptionSession(Settings &settings, EngineClient &engine, LogbookStore &logbook)
    : m_settings(settings), m_engine(engine), m_logbook(logbook), m_audioFileReader(engine)
{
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
    view.inputLevel = m_engine.GetCurrentInputVolume();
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
    m_fax.lineCount = m_engine.GetFaxLineCount();
    m_fax.message = m_engine.GetFaxMessage();
    if (ReceptionPolling::announcesStart(m_fax.message) && autoMode()) {
        view.scrollToTop = true;
        view.repaintPicture = true;
    }
}

// The chosen sound device is started again when the engine has lost it.
void ReceptionSession::watchSoundInput()
{
    const int row = m_input.rows.chosen();
    if (m_input.isStreamingAudio || row < 0)
        return;
    const SoundInputWatch::Step step =
        m_input.watch.step(SoundInputState(m_engine.GetSoundInputState()), m_input.rows.text(row));
    if (!step.logLine.isEmpty())
        qCWarning(lcReception).noquote() << step.logLine;
    if (step.restart)
        m_engine.StartSoundInput(row);
}

QString ReceptionSession::statusTitle(const TickContext &context, ReceptionView &view)
{
    TitleInputs in;
    in.faxMsg = m_fax.message;
    in.lineCount = m_fax.lineCount;
    in.faxHasStarted = m_fax.phasing.faxHasStarted;
    in.satelliteMode = satelliteMode();
    in.satellite = m_satellite.latest();
    if (in.satelliteMode && autoMode() && m_satellite.autoStartState() == 0)
        in.satelliteWaitsFor = m_settings.satellite.startElevation;
    in.streaming = m_input.isStreamingAudio;
    in.streamOpened = ReceiverLinkDriver::opensAudioStream(m_settings.links);
    in.lostPackets = m_input.isStreamingAudio && in.streamOpened ? m_engine.GetNumberOfLostPackets() : 0;
    in.soundInputTrouble = m_input.watch.titleText();
    in.readingAudioFile = m_readingAudioFile;
    in.decodingAudioFile = m_audioFile.active;
    in.decodingProgress = m_audioFile.active ? DecodingFaxBlockStatus() : 0.0;
    in.savedImageCount = context.savedImageCount;
    in.savedImageIndex = context.savedImageIndex;

    const TitleOutcome out = StatusTitle::compose(in);
    m_fax.message = out.faxMsg;
    if (out.checkPhasing)
        CheckPhasing(view);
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
    m_fax.lineCount = m_engine.GetFaxLineCount();
    qCDebug(lcReception).noquote() << "Fax finished " + QString::number(finished, 'f', 0);
    if (!m_fax.origin.endedWorthSaving(m_fax.lineCount >= ReceiveBuffers::kBitmapHeight)) {
        qCDebug(lcReception) << "A picture begun without a start signal is not saved";
        return;
    }
    view.add(saveWithTimestamp(finished));
}

void ReceptionSession::recordFaxStart()
{
    const double started = ReceptionPolling::newStartTime(m_engine);
    if (started == 0.0)
        return;
    qCDebug(lcReception).noquote() << "Fax started " + QString::number(started, 'f', 0);
    m_fax.startTime = started;
    m_fax.origin.startSignalSeen();
    Phasing::reset(m_fax.phasing);
}

void ReceptionSession::CheckPhasing(ReceptionView &view)
{
    Phasing::check(m_fax.phasing, m_fax.lineCount, m_fax.rawLines.data(), int64_t(m_fax.rawLines.size()),
                   m_settings.receive.slantFactor, [&](int64_t position) {
                       SetOffset(Phasing::offsetForPosition(position));
                       view.phaseCorrected = true;
                   });
}

// ---- Commands --------------------------------------------------------------------

ReceptionView ReceptionSession::start()
{
    m_engine.DoFaxStart();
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
    m_engine.DoFaxStop();
    m_fax.phasing.faxHasStarted = false;
    m_satellite.setAutoStartState(0);
    m_faxModeStarted = false;
}

void ReceptionSession::clear()
{
    m_engine.ClearTheFaxScreen();
}

ReceptionView ReceptionSession::saveNow()
{
    return saveTimestamped(m_fax.startTime, SaveAsk::ByUser);
}

// ---- Fax settings ----------------------------------------------------------------

void ReceptionSession::UpdateFaxSettings()
{
    FaxSettings::repair(m_settings.receive);
    FaxSettings::from(m_fax.offset, m_settings.receive).send(m_engine);
}

void ReceptionSession::SetOffset(int64_t offset)
{
    m_fax.offset = offset;
    UpdateFaxSettings();
}

void ReceptionSession::SetFaxLPM()
{
    m_engine.SetLPM(m_settings.receive.linesPerMinute);
}

void ReceptionSession::SetCustomFilter()
{
    m_engine.SetFaxFilterValues(m_settings.audio.filterLength, m_settings.audio.filterDecay);
}

void ReceptionSession::SetInputGainLevel(int64_t inputRow, double gain)
{
    m_engine.SetInputGain(inputRow, gain);
}

void ReceptionSession::SetOutputVolume(double volume)
{
    m_engine.setSoundOutputVolume(volume);
    m_settings.audio.outputVolume = volume;
}

void ReceptionSession::applyStoredSettings()
{
    UpdateFaxSettings();
    SetFaxLPM();
}

// ---- Saving ----------------------------------------------------------------------

ReceptionView ReceptionSession::saveWithTimestamp(double startTime)
{
    return saveTimestamped(startTime, SaveAsk::Automatic);
}

ReceptionView ReceptionSession::saveTimestamped(double startTime, SaveAsk ask)
{
    TimestampedSaveRequest request;
    request.startTime = startTime;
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
        m_logbook.DatabaseAddLog(entry->callsign, entry->station, entry->country, entry->timestamp, entry->timestampEnd,
                                 entry->freq, QString());
    if (!plan.target) {
        if (ask == SaveAsk::ByUser)
            view.messages << ImageSaver::nothingSavedMessage(true);
        return view;
    }
    if (plan.target->logPath)
        qCDebug(lcReception).noquote() << QStringLiteral("NativePath ") + QDir::toNativeSeparators(plan.target->path);
    const std::optional<AtomicWriteResult> saved = SaveCurrentFaxImage(plan.target->path, view.clipboard);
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

std::optional<AtomicWriteResult> ReceptionSession::SaveCurrentFaxImage(const QString &path, QImage &clipboard)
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

void ReceptionSession::SetTheSatelliteDistance(const SatellitePosition &position)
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
        view.add(saveTimestamped(m_fax.startTime, SaveAsk::Automatic));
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

// ---- Recorded audio ------------------------------------------------------------------

bool ReceptionSession::DecodeAudioFile(const QString &path, int64_t mode)
{
    if (!m_audioFileReader.start(path, mode))
        return false;
    m_readingAudioFile = true;
    return true;
}

QString ReceptionSession::AudioFileHandedOver(const AudioFileHandover &handover)
{
    m_readingAudioFile = false;
    if (handover.header)
        m_audioFile.header = handover.header;
    if (handover.handedOver)
        m_audioFile.active = true;
    return handover.message;
}

void ReceptionSession::StopDecodingAudioFile()
{
    m_audioFileReader.cancel();
    AudioFileDecoder::stop(m_engine);
    m_audioFile.active = false;
    // No more of the file's lines come, phasing lines or other.
    m_fax.phasing.faxHasStarted = false;
}

double ReceptionSession::DecodingFaxBlockStatus()
{
    return AudioFileDecoder::progressPercent(m_engine);
}

} // namespace rv
