#pragma once

#include "base/Settings.h"
#include "reception/ImageSaver.h"
#include "reception/ReceivedFax.h"
#include "reception/ReceptionView.h"
#include "reception/SessionAudioFile.h"
#include "reception/SessionInput.h"
#include "reception/SessionSatellite.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace rv {

class LogbookRecord;
class EngineClient;
class LogbookStore;
class ReceiveBuffers;

// What the window knows that a status tick needs.
struct TickContext {
    int64_t spectrumColumns = 0; // width of the spectrum display in pixels
    int64_t savedImageCount = 0; // saved images being viewed in place of the picture
    int64_t savedImageIndex = 0;
};

// One reception as the receive window drives it, without the window: the
// fax being received and its phasing. It owns the status tick (what to
// poll, in what order, when to phase, save, log and begin the next fax), the
// Start, Stop and Save commands and the fax settings sent to the engine, and
// three parts the window talks to directly: where the audio comes from
// (input()), the recorded file being decoded (audioFile()) and the satellite
// track (satellite()). Every decision reads the settings, never a control;
// each step answers what the window must show.
class ReceptionSession {
public:
    // `imageSaver` names and places the saved images: its clock and fallback
    // folder are the system's unless a test gives its own.
    ReceptionSession(Settings &settings, EngineClient &engine, LogbookStore &logbook, SessionWindow window = {},
                     ImageSaver imageSaver = ImageSaver());
    ~ReceptionSession();
    ReceptionSession(const ReceptionSession &) = delete;
    ReceptionSession &operator=(const ReceptionSession &) = delete;

    // ---- Open -------------------------------------------------------------
    // The raw line buffer and the spectrum blocks; starts the engine's
    // decoding into the raw lines (once per process).
    void attachBuffers(ReceiveBuffers &buffers);
    // The decode bitmap; hands it to the engine (once per process).
    void attachBitmap(ReceiveBuffers &buffers);

    // ---- The status tick --------------------------------------------------
    // One tick: the input level, the spectrum, the line count and status
    // text, the sound input kept recording, a new start in Auto mode, the title (and phasing), a finished fax
    // (logged and saved), then the satellite step. The engine reports a start
    // only once its fax is in the buffers, and keeps a finished fax there
    // until its finish has been read, so a start and a finish read in one
    // tick belong to one fax: the start is read first, and the finish only
    // once phasing has examined the phasing lines of that start, so that a
    // fax the engine decoded whole between two ticks (a recording, a busy
    // machine) is saved phased. A fax that ends as the next begins is still
    // saved before the next start resets phasing: the engine reports that
    // start only after the finish has been read.
    ReceptionView tick(const TickContext &context);

    // ---- Commands ---------------------------------------------------------
    // Start: the engine begins a picture at once, without waiting for a start
    // signal (a picture that is not saved automatically when it ends). Start
    // and Stop end the phasing of the fax before.
    ReceptionView start();
    void stop();
    void clear();
    // Save: the picture so far, named by the start of the current fax; says
    // why when nothing could be saved.
    ReceptionView saveNow();
    // Between Start and Stop.
    bool receptionStarted() const { return m_faxModeStarted; }

    // ---- Fax settings -----------------------------------------------------
    // Repairs and sends the whole settings tuple with the current offset.
    void applyFaxSettings();
    // A new phase offset, sent at once.
    void setOffset(int64_t offset);
    // Sends the lines per minute.
    void sendLinesPerMinute();
    void applyCustomFilter();
    void setOutputVolume(double volume);
    // The stored settings take effect as the window opens: the settings
    // tuple and the lines per minute.
    void applyStoredSettings();

    // ---- Saving -----------------------------------------------------------
    // Adds the logbook entry when so set, then, with Auto and Auto Save on,
    // saves the decoded lines of a picture that finished at `finishTime`
    // (seconds since 1904-01-01 UTC; 0 or less stands for now) under their
    // timestamped name. The entry runs from the picture's start, where one is
    // known, to its finish.
    ReceptionView saveWithTimestamp(double finishTime);
    // Writes the decoded lines to `path`; nothing when fewer than 2 lines were
    // decoded, else how the write went. The picture goes to `clipboard` when so set.
    std::optional<AtomicWriteResult> saveFaxImage(const QString &path, QImage &clipboard);
    // The broadcast chosen in a schedule, logged with the next saved fax when so set.
    void rememberBroadcastForLogging(const LogbookRecord &broadcast);
    void forgetBroadcastForLogging() { m_lastClickedSked.reset(); }
    const LogbookRecord *broadcastForLogging() const { return m_lastClickedSked.get(); }
    // The tuned frequency in kHz as typed: named in saved files and logged.
    void setFrequencyText(const QString &text) { m_frequencyText = text; }
    const QString &frequencyText() const { return m_frequencyText; }

    // ---- Parts -------------------------------------------------------------
    SessionInput &input() { return m_input; }
    const SessionInput &input() const { return m_input; }
    SessionAudioFile &audioFile() { return m_audioFile; }
    const SessionAudioFile &audioFile() const { return m_audioFile; }
    SessionSatellite &satellite() { return m_satellite; }
    const SessionSatellite &satellite() const { return m_satellite; }

    // ---- State ------------------------------------------------------------
    const ReceivedFax &fax() const { return m_fax; }
    std::span<const double> spectrum() const { return m_spectrumDb; }
    std::span<const double> spectrumAverage() const { return m_spectrumDbAverage; }

private:
    // Who asked for a save: the user is told when nothing was saved.
    enum class SaveAsk { Automatic, ByUser };
    ReceptionView saveTimestamped(TimestampedSaveRequest request, SaveAsk ask);
    bool autoMode() const;
    bool satelliteMode() const;
    void takeLineCountAndMessage(ReceptionView &view);
    // The automatic start and stop by elevation, once per tick in satellite mode.
    ReceptionView stepSatelliteMode();
    QString statusTitle(const TickContext &context, ReceptionView &view);
    void saveFinishedFax(ReceptionView &view);
    void recordFaxStart();
    void stepPhasing(ReceptionView &view);

    Settings &m_settings;
    EngineClient &m_engine;
    LogbookStore &m_logbook;
    SessionWindow m_window;

    ReceivedFax m_fax;
    bool m_faxModeStarted = false;
    SessionInput m_input;
    SessionAudioFile m_audioFile;
    SessionSatellite m_satellite;
    ImageSaver m_imageSaver;
    std::shared_ptr<LogbookRecord> m_lastClickedSked;
    QString m_frequencyText;
    // Latest input spectrum in dB and its smoothed copy (views of
    // process-lifetime blocks; empty until the buffers are attached).
    std::span<double> m_spectrumDb;
    std::span<double> m_spectrumDbAverage;
};

} // namespace rv
