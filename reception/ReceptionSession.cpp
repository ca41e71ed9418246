/*
 * Runs one receive window's reception against the engine. It hands the process-wide buffers to the
 * engine and runs the status tick: each tick polls the engine into m_fax (line count, message,
 * start and finish times), steps phasing and the satellite automation, and returns a ReceptionView
 * saying what the window should show or do. Commands return views the same way. Every save goes
 * through the image saver's plan, which may add a logbook entry, write the rendered picture and,
 * in satellite mode, append the satellite track.
 */
#include "reception/ReceptionSession.h"

#include "base/Log.h"
#include "logbook/LogbookRecord.h"
#include "logbook/LogbookStore.h"
#include "reception/EngineClient.h"
#include "reception/FaxSettings.h"
#include "reception/Phasing.h"
#include "reception/ReceiveBuffers.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/ReceptionPolling.h"
#include "reception/StatusTitle.h"

#include <QDir>

#include <algorithm>

namespace rv {

ReceptionSession::ReceptionSession(Settings &settings, EngineClient &engine, LogbookStore &logbook,
                                   SessionWindow window, ImageSaver imageSaver)
    : m_settings(settings), m_engine(engine), m_logbook(logbook), m_window(std::move(window)),
      m_input(settings, engine, m_window), m_audioFile(engine, m_window, m_fax),
      m_satellite(settings, engine, m_faxModeStarted), m_imageSaver(std::move(imageSaver))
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
    // These spans point into the process blocks; until this runs they are empty.
    m_spectrumDb = buffers.spectrum();
    m_spectrumDbAverage = buffers.spectrumAverage();
    // The blocks outlive a session: a new one has drawn no frame yet, so the
    // engine's first frame is new to it whatever an earlier session last saw.
    std::fill(m_spectrumDb.begin(), m_spectrumDb.end(), 0.0);
    std::fill(m_spectrumDbAverage.begin(), m_spectrumDbAverage.end(), 0.0);
    m_fax.rawLines = buffers.rawLines();
    // The raw line buffer's start is passed to the engine. Every session passes the same process
    // block.
    m_engine.startDecodingOnce(m_fax.rawLines.data());
}

void ReceptionSession::attachBitmap(ReceiveBuffers &buffers)
{
    m_fax.picture = buffers.bitmapView();
    // Each row takes kBitmapRowBytes, that is 1810 × 4 = 7240 bytes.
    m_engine.handBitmapOnce(buffers.bitmapFirstRow(), ReceiveBuffers::kBitmapRowBytes,
                            ReceiveBuffers::kBitmapPixelBytes);
}

// ---- The status tick -------------------------------------------------------------

ReceptionView ReceptionSession::tick(const TickContext &context)
{
    ReceptionView view;
    view.inputLevel = m_engine.getCurrentInputVolume();
    // No spectrum is fetched before attachBuffers, while the spans are still empty.
    if (!m_spectrumDb.empty())
        view.spectrumFetched = ReceptionPolling::fetchSpectrum(
            m_engine, std::min<int64_t>(context.spectrumColumns, int64_t(m_spectrumDb.size())), m_spectrumDb.data(),
            m_spectrumDbAverage.data());
    takeLineCountAndMessage(view);
    m_input.keepRecording();
    // A picture that began anew (Start, Clear, the end of a file) ends the
    // phasing of the fax before it.
    if (m_fax.lineCount < m_fax.phasing.lastPhasedLine)
        m_fax.phasing.faxHasStarted = false;
    // Pictures that begin are recorded only in auto mode; otherwise startTime stays as Start or an
    // earlier start set it.
    if (autoMode())
        recordFaxStart();
    // A finished fax is read (and saved) only in a tick that began with its
    // phasing done; the engine puts the offset sent before into the picture
    // it reports finished.
    const bool phasingPending = !satelliteMode() && Phasing::pending(m_fax.phasing, m_fax.lineCount);
    // Composing the title may step the phasing and resend the offset. phasingPending was taken
    // before that happens.
    view.title = statusTitle(context, view);
    // While the check is skipped, the finish is not polled, which leaves it for a later tick.
    if (!phasingPending)
        saveFinishedFax(view);
    // The satellite automation steps last, after any save this tick has made.
    if (satelliteMode())
        view.add(stepSatelliteMode());
    return view;
}

void ReceptionSession::takeLineCountAndMessage(ReceptionView &view)
{
    m_fax.lineCount = m_engine.getFaxLineCount();
    m_fax.message = m_engine.getFaxMessage();
    // A "Start" status scrolls the picture to the top only in auto mode.
    if (ReceptionPolling::announcesStart(m_fax.message) && autoMode()) {
        view.scrollToTop = true;
        view.repaintPicture = true;
    }
}

QString ReceptionSession::statusTitle(const TickContext &context, ReceptionView &view)
{
    TitleInputs in;
    in.statusText = m_fax.message;
    in.lineCount = m_fax.lineCount;
    in.faxHasStarted = m_fax.phasing.faxHasStarted;
    in.satelliteMode = satelliteMode();
    in.satellite = m_satellite.latest();
    // The title shows the start elevation being awaited only for automatic satellite reception
    // while autoStartState() is 0.
    if (in.satelliteMode && autoMode() && m_satellite.autoStartState() == 0)
        in.satelliteWaitsFor = m_settings.satellite.startElevation;
    in.streaming = m_input.streaming();
    in.streamOpened = ReceiverLinkDriver::opensAudioStream(m_settings.links);
    // Lost packets are read only while a stream is received over the opened audio listener;
    // otherwise they count as 0.
    in.lostPackets = in.streaming && in.streamOpened ? m_engine.getNumberOfLostPackets() : 0;
    in.soundInputTrouble = m_input.state().watch.titleText();
    in.readingAudioFile = m_audioFile.reading();
    in.decodingAudioFile = m_audioFile.decoding();
    in.decodingProgress = m_audioFile.decoding() ? m_audioFile.progress() : 0.0;
    in.savedImageCount = context.savedImageCount;
    in.savedImageIndex = context.savedImageIndex;

    const TitleOutcome out = StatusTitle::compose(in);
    // compose may rewrite the status text, and the stored text is what later ticks build on.
    m_fax.message = out.statusText;
    if (out.checkPhasing)
        stepPhasing(view);
    if (out.decodingFinished)
        m_audioFile.decodingFinished();
    return out.title;
}

void ReceptionSession::saveFinishedFax(ReceptionView &view)
{
    const double finished = ReceptionPolling::finishedFaxTime(m_engine);
    // A time of 0 means no fax has finished since the last poll.
    if (finished == 0.0)
        return;
    // The last rows may have been written since the tick counted them.
    m_fax.lineCount = m_engine.getFaxLineCount();
    qCDebug(lcReception).noquote() << "Fax finished " + QString::number(finished, 'f', 0);
    // For example, a picture begun by Start is saved once it reaches 4000 lines, but not if it
    // ends at 1200 lines; a fax begun by a start signal is saved either way.
    if (m_fax.origin.endedWorthSaving(m_fax.lineCount >= ReceiveBuffers::kBitmapHeight))
        view.add(saveWithTimestamp(finished));
    else
        qCDebug(lcReception) << "A picture begun without a start signal is not saved";
    // previousFinish is kept even when nothing was saved, so the next picture's start can fall
    // back on it.
    m_fax.previousFinish = finished;
}

void ReceptionSession::recordFaxStart()
{
    const ReceptionPolling::PictureStart started = ReceptionPolling::newStart(m_engine);
    if (started.time == 0.0)
        return;
    qCDebug(lcReception).noquote() << (started.byStartSignal ? "Fax started " : "Picture started ") +
            QString::number(started.time, 'f', 0);
    // startTime follows every new picture, whether or not a start signal began it.
    m_fax.startTime = started.time;
    // Only a start signal begins a fax, and its phasing lines.
    if (!started.byStartSignal)
        return;
    m_fax.origin.startSignalSeen();
    Phasing::reset(m_fax.phasing);
}

void ReceptionSession::stepPhasing(ReceptionView &view)
{
    // Phasing reads the raw lines. When it finds a position, the new offset is stored and all fax
    // settings are sent again.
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
    // The picture begun here holds no fax, so it is saved only if it fills the bitmap or a start
    // signal follows.
    m_fax.origin.begunWithoutStartSignal();
    m_fax.phasing.faxHasStarted = false;
    m_faxModeStarted = true;
    m_satellite.receptionStarted();
    // The start time comes from the local clock, not from the engine.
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
    // Clearing this flag is seen by the satellite helper, which holds it.
    m_faxModeStarted = false;
    m_satellite.receptionStopped();
}

void ReceptionSession::clear()
{
    m_engine.clearTheFaxScreen();
}

ReceptionView ReceptionSession::saveNow()
{
    // A manual save uses the fax's own start and reports to the user when nothing was saved.
    return saveTimestamped({.startTime = m_fax.startTime}, SaveAsk::ByUser);
}

// ---- Fax settings ----------------------------------------------------------------

void ReceptionSession::applyFaxSettings()
{
    // The settings are repaired before they are sent, and they stay repaired.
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
    // The volume is also stored in the settings.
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
    // pictureStart takes the later of the start and the previous finish. For example, with
    // startTime 0 and previousFinish 3800000000, the picture counts from 3800000000.
    return saveTimestamped({.startTime = m_fax.pictureStart(), .finished = true, .finishTime = finishTime},
                           SaveAsk::Automatic);
}

ReceptionView ReceptionSession::saveTimestamped(TimestampedSaveRequest request, SaveAsk ask)
{
    request.frequencyText = m_frequencyText;
    request.autoMode = autoMode();
    request.autoSave = m_settings.receive.autoSave;
    request.autoLogFromSked = m_settings.schedule.logFromSchedule;
    // This is null until a broadcast has been remembered.
    request.lastClickedSked = m_lastClickedSked.get();
    request.saveDirectory = m_settings.saving.saveDirectory;
    request.daySavedDirectory = m_settings.saving.folderPerDay;
    request.saveFormat = m_settings.saving.saveFormat;
    const TimestampedSavePlan plan = m_imageSaver.plan(request);

    ReceptionView view;
    // The log entry is added before anything is known about the file, so a broadcast is logged
    // even when no image is written.
    if (const auto &entry = plan.logEntry)
        m_logbook.addLogEntry(entry->callsign, entry->station, entry->country, entry->timestamp, entry->timestampEnd,
                              entry->freq, QString());
    // Without a target, only a save the user asked for gets a message; an automatic one stays
    // silent.
    if (!plan.target) {
        if (ask == SaveAsk::ByUser)
            view.messages << ImageSaver::nothingSavedMessage(true);
        return view;
    }
    if (plan.target->logPath)
        qCDebug(lcReception).noquote() << QStringLiteral("Saving the picture as ") +
                QDir::toNativeSeparators(plan.target->path);
    // No result means the rendered picture was null and nothing was written.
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
        m_satellite.appendTrack(plan.target->path);
    return view;
}

std::optional<AtomicWriteResult> ReceptionSession::saveFaxImage(const QString &path, QImage &clipboard)
{
    const QImage picture =
        ImageSaver::renderReceived(m_fax.picture, m_fax.lineCount, m_settings.receive.indexOfCooperation);
    if (picture.isNull())
        return std::nullopt;
    // The clipboard receives the picture before the write, so it keeps it even when the write
    // fails.
    if (m_settings.saving.copyToClipboard)
        clipboard = picture;
    return ImageSaver::writeImage(picture, path);
}

void ReceptionSession::rememberBroadcastForLogging(const LogbookRecord &broadcast)
{
    // The broadcast is copied, and later saves pass the plan a raw pointer to this copy.
    m_lastClickedSked = std::make_shared<LogbookRecord>(broadcast);
}

// ---- Satellite mode ----------------------------------------------------------------

ReceptionView ReceptionSession::stepSatelliteMode()
{
    // The steps run in a fixed order: start, then save, then stop. A step that both saves and
    // stops saves the picture before reception stops.
    const SatelliteAutoStep step = m_satellite.autoStep();
    ReceptionView view;
    if (step.pushStart)
        view.add(start());
    if (step.pushSave)
        view.add(saveTimestamped({.startTime = m_fax.startTime}, SaveAsk::Automatic));
    if (step.pushStop)
        stop();
    return view;
}

} // namespace rv
